// The page as an app on a phone's home screen: its manifest and icons, the service
// worker that keeps the game, offline play after the first visit, and a new build
// replacing the kept one. Each test has a profile of its own, where the worker may run
// (the shared profile keeps it out).
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve } from "../serve.mjs";
import { decodePng, pictureStats } from "./png.mjs";
import { Skip, assert, launchProfile, site, tapButton, waitFor, waitSteps } from "./harness.mjs";

const built = () => existsSync(join(site, "sw.js")) && existsSync(join(site, "manifest.webmanifest"));
const buildOf = (dir) => readFileSync(join(dir, "sw.js"), "utf8").match(/^const BUILD = "([^"]*)";$/m)[1];

// A fresh profile's page at `url`, once the game runs and the worker holding all of this
// build's files controls it.
async function openInstalled(url) {
  const browser = await launchProfile();
  const page = await browser.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  await waitFor(page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game to start" });
  await waitFor(page, () => navigator.serviceWorker.controller !== null, null,
                { what: "the service worker to keep the game", timeout: 60000 });
  return { browser, page, errors, cdp: await browser.context.newCDPSession(page) };
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

// Waits for a page state through the page's own reloads (a waiting predicate does not
// outlive the document it runs in).
async function waitAcrossReloads(page, predicate, what, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      return await page.waitForFunction(predicate, null, { timeout: Math.max(1, end - Date.now()), polling: 50 });
    } catch (e) {
      if (Date.now() >= end) throw new Error(`timed out waiting for ${what}`);
      await page.waitForLoadState("load").catch(() => {});
    }
  }
}

export default [
  ["the page installs: a manifest that opens full screen in portrait, with icons drawn by the build", async (h) => {
    if (!built()) throw new Skip("no manifest or service worker in the build");
    const g = await openInstalled(h.url);
    try {
      const manifest = await g.cdp.send("Page.getAppManifest");
      assert(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
      const m = JSON.parse(manifest.data);
      assert(m.display === "fullscreen" && m.orientation === "portrait", `display ${m.display}, orientation ${m.orientation}`);
      assert(m.start_url === "./" && m.scope === "./", `start_url ${m.start_url}, scope ${m.scope}`);
      const { installabilityErrors } = await g.cdp.send("Page.getInstallabilityErrors");
      assert(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
      // Each icon is the size it says, a picture and not a blank square.
      for (const icon of m.icons) {
        const png = decodePng(readFileSync(join(site, icon.src)));
        assert(`${png.width}x${png.height}` === icon.sizes, `${icon.src} is ${png.width}x${png.height}, says ${icon.sizes}`);
        assert(pictureStats(png).colours >= 4, `${icon.src} has ${pictureStats(png).colours} colours`);
      }
      assert(g.errors.length === 0, `page errors: ${g.errors}`);
    } finally {
      await g.browser.close();
    }
  }],

  ["the page, loaded once, reloads and plays with the network offline", async (h) => {
    if (!built()) throw new Skip("no service worker in the build");
    const g = await openInstalled(h.url);
    try {
      await g.browser.context.setOffline(true);
      // Truly offline: a file the worker does not keep cannot be fetched.
      const probe = await g.page.evaluate(() => fetch("fixtures.js", { cache: "no-store" }).then(() => "fetched", () => "refused"));
      assert(probe === "refused", "the network still answers in offline mode");
      await g.page.reload();
      await waitFor(g.page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game offline" });
      await tapButton(g, "StartGame");
      await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                    { what: "the run to start offline" });
      await waitSteps(g.page, 50);
      const st = await g.page.evaluate(() => window.emberlane.state());
      assert(st.errors.length === 0 && g.errors.length === 0, `errors offline: ${st.errors} ${g.errors}`);
      assert(st.fire !== null, "the run traced no fire offline");
    } finally {
      await g.browser.close();
    }
  }],

  ["a new build's files replace the kept ones at the next visit, in a cache named by its build", async () => {
    if (!built()) throw new Skip("no service worker in the build");
    // A copy of the site to rebuild in place (the plain files only: the server then
    // sends what is written here, not a compressed copy of the old one).
    const dir = mkdtempSync(join(tmpdir(), "emberlane-site-"));
    for (const f of readdirSync(site)) if (!/\.(br|gz)$/.test(f) && !f.startsWith("fixtures")) copyFileSync(join(site, f), join(dir, f));
    const { server, url } = await serve({ root: dir, port: 0 });
    let g = null;
    try {
      const first = buildOf(dir);
      assert(/^[0-9a-f]{12}(\+changes)?-[0-9a-f]{12}$|^unknown-[0-9a-f]{12}$/.test(first), `build name ${first}`);
      g = await openInstalled(url);
      assert(JSON.stringify(await cacheNames(g.page)) === JSON.stringify([`emberlane-${first}`]),
             `caches after the first visit: ${await cacheNames(g.page)}`);
      // The next build: another worker and a changed page script.
      const next = `${first.slice(0, -12)}${"0".repeat(12)}`;
      writeFileSync(join(dir, "sw.js"), readFileSync(join(dir, "sw.js"), "utf8").replace(first, next));
      writeFileSync(join(dir, "shell.js"), readFileSync(join(dir, "shell.js"), "utf8") + "\nwindow.emberlaneNextBuild = true;\n");
      await g.page.reload();
      await waitAcrossReloads(g.page, () => window.emberlaneNextBuild === true && window.emberlane.state().ready,
                              "the page to run the next build");
      const names = await cacheNames(g.page);
      assert(JSON.stringify(names) === JSON.stringify([`emberlane-${next}`]), `caches after the next visit: ${names}`);
      // And the next build plays from its own cache offline.
      await g.browser.context.setOffline(true);
      await g.page.reload();
      await waitFor(g.page, () => window.emberlaneNextBuild === true && window.emberlane.state().ready, null,
                    { what: "the next build offline" });
    } finally {
      if (g) await g.browser.close();
      await new Promise((ok) => server.close(ok));
      rmSync(dir, { recursive: true, force: true });
    }
  }],
];
