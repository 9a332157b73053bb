// What every browser test needs: Debian's Chromium through playwright-core, the static
// site on a free loopback port, a phone-shaped page, trusted touches and the probe the
// page exposes (window.emberlane).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { defaultRoot, serve } from "../serve.mjs";

export const repo = resolve(fileURLToPath(new URL(".", import.meta.url)), "..", "..");
export const site = process.env.EMBERLANE_SITE || defaultRoot;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      const path = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (path) return path;
    } catch { /* not on PATH */ }
  }
  return "/usr/bin/chromium";
}

// The flags every test's Chromium starts with. --disable-gpu leaves WebGL on SwiftShader
// but composites in software, which reads every WebGL frame back to the main thread;
// web/phone-budget.mjs drops it, so frames reach the compositor as a phone's do.
export const chromiumArgs = [
  "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync",
  // WebGL2 without a GPU: ANGLE on SwiftShader.
  "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
];

// A phone-shaped Chromium on a fresh, throwaway profile of its own (a persistent
// context owns its user-data-dir); close() also removes the profile.
export async function launchProfile(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), "emberlane-chromium-"));
  const executablePath = findChromium();
  if (!existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath} (set CHROMIUM)`);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
    args: chromiumArgs,
    ...options,
  });
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The shared profile keeps service workers out: a test's page then comes from the
// server as built, whatever an earlier test's page cached. The offline tests open
// profiles of their own that let the worker in.
export async function startHarness() {
  const { server, url } = await serve({ root: site, port: 0 });
  const browser = await launchProfile({ serviceWorkers: "block" });
  return {
    url,
    context: browser.context,
    async close() {
      await browser.close();
      await new Promise((ok) => server.close(ok));
    },
  };
}

export async function waitFor(page, predicate, arg, { timeout = 20000, what = "condition" } = {}) {
  try {
    return await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
  } catch (e) {
    const state = await page.evaluate(() => window.emberlane && window.emberlane.state()).catch(() => null);
    throw new Error(`timed out waiting for ${what}; page state: ${JSON.stringify(state)}`);
  }
}

// Waits until the game has run `steps` more fixed steps: game time, not wall time, so a
// busy machine only makes the wait longer.
export async function waitSteps(page, steps, { timeout = 30000 } = {}) {
  const from = await page.evaluate(() => window.emberlane.stats().frames);
  await waitFor(page, (target) => window.emberlane.stats().frames >= target, from + steps,
                { timeout, what: `${steps} more game steps` });
}

// Opens the game as a phone and waits for its first frames.
export async function openGame(h, query = "") {
  const page = await h.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(h.url + (query ? `?${query}` : ""));
  await waitFor(page, () => window.emberlane && (window.emberlane.state().ready || window.emberlane.state().errors.length),
                null, { what: "the game to start" });
  const state = await page.evaluate(() => window.emberlane.state());
  if (!state.ready) throw new Error(`the game did not start: ${state.errors.join("; ")}`);
  await waitFor(page, () => (window.emberlane.stats() || {}).frames > 5 || window.emberlane.state().replayDone, null,
                { what: "frames to run" });
  return { page, errors, cdp: await h.context.newCDPSession(page) };
}

// Trusted touches through the DevTools protocol, in CSS pixels of the page.
export async function tap(cdp, x, y) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await new Promise((ok) => setTimeout(ok, 60));
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

export async function swipe(cdp, x0, y0, x1, y1, { steps = 8, ms = 160 } = {}) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: x0, y: y0, id: 1 }] });
  for (let i = 1; i <= steps; ++i) {
    await new Promise((ok) => setTimeout(ok, ms / steps));
    const t = i / steps;
    await cdp.send("Input.dispatchTouchEvent",
                   { type: "touchMove", touchPoints: [{ x: x0 + (x1 - x0) * t, y: y0 + (y1 - y0) * t, id: 1 }] });
  }
  await new Promise((ok) => setTimeout(ok, 40));
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// Taps the button wired to `operation` (and, if given, whose path holds `part`) where a
// player would: once it is on screen and has come to rest. Panels slide in (the run's
// HUD takes 0.4 s after the start), and a touch aimed at where a moving button was read
// reaches the game a few frames later, more on a busy machine, where the button no longer
// is. A whole-screen control (the pause screen) is tapped in the middle of its part on
// screen.
export async function tapButton(g, operation, part = "", { timeout = 30000 } = {}) {
  const pick = ([op, p]) => {
    const b = window.emberlane.buttons().find((x) => x.operation === op && x.path.includes(p) &&
                                                     x.x1 > 0 && x.x0 < 1 && x.y1 > 0 && x.y0 < 1);
    return b && { x0: Math.max(0, b.x0), x1: Math.min(1, b.x1), y0: Math.max(0, b.y0), y1: Math.min(1, b.y1),
                  whole: b.x0 >= 0 && b.x1 <= 1 && b.y0 >= 0 && b.y1 <= 1, big: b.x1 - b.x0 >= 1 || b.y1 - b.y0 >= 1 };
  };
  // At rest: the same rectangle over three game steps, wholly on screen unless it is
  // as wide or as tall as the screen. The predicate runs in the page: it cannot reach `pick` by closure.
  const what = `the ${operation} button${part ? ` (${part})` : ""} at rest on screen`;
  let last = null;
  for (;;) {
    await waitFor(g.page, `(() => { const b = (${pick.toString()})(${JSON.stringify([operation, part])}); ` +
                  "return b && (b.whole || b.big); })()", undefined, { what, timeout });
    const b = await g.page.evaluate(pick, [operation, part]);
    if (last && JSON.stringify(b) === JSON.stringify(last)) break;
    last = b;
    await waitSteps(g.page, 3, { timeout });
  }
  const box = await canvasBox(g.page);
  await tap(g.cdp, ...toPage(box, (last.x0 + last.x1) / 2, (last.y0 + last.y1) / 2));
}

// The canvas's CSS box, for turning viewport units (y up) into touch points.
export async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
}
export function toPage(box, vx, vy) {
  return [box.x + vx * box.width, box.y + (1 - vy) * box.height];
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export class Skip extends Error {}
