// The page around the game: its icon, its console, the keyboard, the compressed files
// the server sends and the single-file page.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { Skip, assert, canvasBox, openGame, repo, site, swipe, tap, toPage, waitFor } from "./harness.mjs";

const hasGame = existsSync(join(repo, "assets", "build.json"));

// Taps the level's start control, found by its wiring.
async function startLevel(g) {
  await waitFor(g.page, () => window.emberlane.buttons().some((b) => /start/i.test(b.operation)), null,
                { what: "a start control", timeout: 30000 });
  const buttons = await g.page.evaluate(() => window.emberlane.buttons());
  const start = buttons.find((b) => /start/i.test(b.operation));
  const box = await canvasBox(g.page);
  await tap(g.cdp, ...toPage(box, (start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2));
  await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                { what: "START_GAME after the tap" });
}

async function laneAfter(g, act) {
  const before = await g.page.evaluate(() => window.emberlane.state().lane);
  await act();
  await waitFor(g.page, (lane) => window.emberlane.state().lane !== null && window.emberlane.state().lane !== lane,
                before, { what: "the lane to change" });
  const after = await g.page.evaluate(() => window.emberlane.state().lane);
  return { from: before === null ? 1 : before, to: after };
}

// Taps the first button a player sees whose operation or path matches.
async function tapButton(g, pattern, what) {
  await waitFor(g.page, (src) => window.emberlane.buttons().some((b) => new RegExp(src, "i").test(b.operation + " " + b.path)),
                pattern.source, { what, timeout: 30000 });
  const b = (await g.page.evaluate(() => window.emberlane.buttons())).find((x) => pattern.test(x.operation + " " + x.path));
  const box = await canvasBox(g.page);
  await tap(g.cdp, ...toPage(box, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2));
}

export default [
  ["the single-file page says plainly why it cannot start where DecompressionStream is missing", async (h) => {
    if (!existsSync(join(site, "emberlane.html"))) throw new Skip("no single-file page in the build");
    const page = await h.context.newPage();
    const pageErrors = [];
    page.on("pageerror", (e) => pageErrors.push(String(e)));
    await page.addInitScript(() => { delete window.DecompressionStream; });
    await page.goto(h.url + "emberlane.html");
    await waitFor(page, () => /cannot start/.test(document.getElementById("status").textContent), null,
                  { what: "the message on the page" });
    const text = await page.evaluate(() => document.getElementById("status").textContent);
    assert(/DecompressionStream/.test(text), `status: ${text}`);
    assert(pageErrors.length === 0, `unhandled: ${pageErrors}`);
    await page.close();
  }],

  ["a full browser storage keeps the unsaved progress, retries it and tells the player", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    const page = await h.context.newPage();
    const warnings = [];
    page.on("console", (m) => { if (m.type() === "warning" || m.type() === "error") warnings.push(m.text()); });
    // The quota is reached: every write of the game's keys throws, as a full storage does.
    await page.addInitScript(() => {
      const real = Storage.prototype.setItem;
      window.__storageFull = true;
      Storage.prototype.setItem = function (k, v) {
        if (window.__storageFull && String(k).startsWith("emberlane:")) throw new DOMException("full", "QuotaExceededError");
        return real.call(this, k, v);
      };
    });
    await page.goto(h.url);
    await waitFor(page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game" });
    const g = { page, cdp: await h.context.newCDPSession(page) };
    if (!(await page.evaluate(() => window.emberlane.buttons().some((b) => /toggle/i.test(b.operation)))))
      await tapButton(g, /settings/i, "the settings control");
    await tapButton(g, /toggle/i, "an option switch");
    await waitFor(page, () => window.emberlane.state().storageProblem, null, { what: "the player told" });
    const notice = await page.evaluate(() => {
      const n = document.getElementById("notice");
      return { shown: !n.classList.contains("gone"), text: n.textContent };
    });
    assert(notice.shown && /not being saved/.test(notice.text), `no notice: ${JSON.stringify(notice)}`);
    const stored = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("emberlane:")).length);
    assert(await stored() === 0, "a write went through a full storage");
    // Room again: the next save writes what the full storage refused, and the notice goes.
    await page.evaluate(() => { window.__storageFull = false; });
    const switches = (await page.evaluate(() => window.emberlane.buttons())).filter((b) => /toggle/i.test(b.operation));
    const other = switches[switches.length - 1];
    const box = await canvasBox(page);
    await tap(g.cdp, ...toPage(box, (other.x0 + other.x1) / 2, (other.y0 + other.y1) / 2));
    await waitFor(page, () => !window.emberlane.state().storageProblem, null, { what: "saving to work again" });
    const kept = await stored();
    assert(kept >= (switches.length > 1 ? 2 : 1), `the refused value was not retried: ${kept} keys stored`);
    assert(warnings.filter((w) => /not being saved/.test(w)).length === 1, `warned ${JSON.stringify(warnings)}`);
    await page.close();
  }],

  ["a scene option naming a device is refused at once with an error naming it, the page stays alive", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    for (const device of ["/dev/urandom", "/dev/null"]) {
      const page = await h.context.newPage();
      await page.goto(h.url + "?scene=" + encodeURIComponent(device));
      await waitFor(page, () => window.emberlane && window.emberlane.state().errors.length > 0, null,
                    { what: `the error for ${device}` });
      const errors = await page.evaluate(() => window.emberlane.state().errors);
      assert(errors.some((e) => e.includes(device) && /not a regular file/.test(e)), `${device}: ${JSON.stringify(errors)}`);
      assert(await page.evaluate(() => 1 + 1) === 2, "the page froze");
      await page.close();
    }
  }],

  ["the page has an icon and loads without a console error or the game's log", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    const page = await h.context.newPage();
    const consoleLines = [];
    const missing = [];
    page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
    page.on("response", (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
    await page.goto(h.url);
    await waitFor(page, () => window.emberlane && window.emberlane.buttons().length > 0, null,
                  { what: "a level's start control", timeout: 30000 });
    const icon = await page.evaluate(async () => (await fetch("favicon.ico")).status);
    assert(icon === 200, `favicon.ico: ${icon}`);
    assert(missing.length === 0, `failed requests: ${missing.join(", ")}`);
    assert(!consoleLines.some((l) => /Current (Money|Level|Skin)/.test(l)), `the log reached the console: ${consoleLines}`);
    assert(!consoleLines.some((l) => l.startsWith("error")), `console errors: ${consoleLines}`);
    await page.close();
    // Asked for, the log goes to the console.
    const asked = await h.context.newPage();
    const lines = [];
    asked.on("console", (m) => lines.push(m.text()));
    await asked.goto(h.url + "?log=1");
    await waitFor(asked, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game" });
    await waitFor(asked, () => window.emberlane.buttons().length > 0, null, { what: "a level", timeout: 30000 });
    assert(lines.some((l) => /Current Level/.test(l)), `no log lines with ?log=1: ${lines.slice(0, 5)}`);
    await asked.close();
  }],

  ["the arrow keys change lane", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    const g = await openGame(h);
    await startLevel(g);
    const right = await laneAfter(g, () => g.page.keyboard.press("ArrowRight"));
    assert(right.to === right.from + 1, `ArrowRight: lane ${right.from} to ${right.to}`);
    const left = await laneAfter(g, () => g.page.keyboard.press("ArrowLeft"));
    assert(left.to === left.from - 1, `ArrowLeft: lane ${left.from} to ${left.to}`);
    await g.page.close();
  }],

  ["a swipe on the start screen starts the run only when it ends on the start control", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    const g = await openGame(h);
    await waitFor(g.page, () => window.emberlane.buttons().some((b) => /start/i.test(b.operation)), null,
                  { what: "a start control", timeout: 30000 });
    const start = (await g.page.evaluate(() => window.emberlane.buttons())).find((b) => /start/i.test(b.operation));
    const box = await canvasBox(g.page);
    const started = () => g.page.evaluate(() => window.emberlane.state().messages.some((m) => m.type === "START_GAME"));
    const stepsNow = () => g.page.evaluate(() => window.emberlane.stats().frames);
    const settle = async () => {
      const at = await stepsNow();
      await waitFor(g.page, (n) => window.emberlane.stats().frames >= n + 10, at, { what: "ten game steps" });
    };
    // A lane swipe below the control, and one that starts on it and leaves it.
    const cy = (start.y0 + start.y1) / 2, cx = (start.x0 + start.x1) / 2;
    await swipe(g.cdp, ...toPage(box, 0.3, 0.3), ...toPage(box, 0.7, 0.3));
    await settle();
    assert(!(await started()), "a swipe below the start control started the run");
    await swipe(g.cdp, ...toPage(box, cx, cy), ...toPage(box, cx, start.y0 - 0.15));
    await settle();
    assert(!(await started()), "a swipe that left the start control started the run");
    // A press, a drag and a release that stay on the control count as a tap.
    await swipe(g.cdp, ...toPage(box, cx - 0.08, cy), ...toPage(box, cx + 0.08, cy));
    await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                  { what: "START_GAME after a drag that ended on the control" });
    await g.page.close();
  }],

  ["the server sends the brotli or gzip copy a browser accepts", async (h) => {
    if (!existsSync(join(site, "emberlane.wasm.br"))) throw new Skip("no compressed copies in the build");
    const get = async (encoding) => {
      const r = await fetch(h.url + "emberlane.wasm", { headers: { "accept-encoding": encoding } });
      await r.arrayBuffer();
      return r.headers.get("content-encoding");
    };
    assert(await get("gzip, deflate, br") === "br", "no brotli for a browser that takes it");
    assert(await get("gzip") === "gzip", "no gzip for a browser without brotli");
    assert(await get("identity") === null, "a compressed body for a browser that takes none");
  }],

  ["the single-file page starts and plays: tap to start, a swipe changes lane", async (h) => {
    if (!hasGame) throw new Skip("no build list");
    if (!existsSync(join(site, "emberlane.html"))) throw new Skip("no single-file page in the build");
    const page = await h.context.newPage();
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(h.url + "emberlane.html");
    await waitFor(page, () => window.emberlane && (window.emberlane.state().ready || window.emberlane.state().errors.length),
                  null, { what: "the single-file game to start", timeout: 30000 });
    const g = { page, cdp: await h.context.newCDPSession(page) };
    await startLevel(g);
    const box = await canvasBox(page);
    const moved = await laneAfter(g, () => swipe(g.cdp, ...toPage(box, 0.35, 0.4), ...toPage(box, 0.75, 0.4)));
    assert(moved.to === moved.from + 1, `swipe right: lane ${moved.from} to ${moved.to}`);
    const fetched = requests.filter((u) => !u.endsWith("emberlane.html") && !u.startsWith("data:") && !u.startsWith("blob:"));
    assert(fetched.length === 0, `the single-file page fetched ${fetched.join(", ")}`);
    await page.close();
  }],
];
