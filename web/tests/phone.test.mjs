// The game as a phone plays it: a 360 x 640 touch screen at DPR 2.
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { decodePng, pictureStats } from "./png.mjs";
import { Skip, assert, canvasBox, openGame, repo, swipe, tap, tapButton, toPage, waitFor, waitSteps } from "./harness.mjs";

const fixture = "scene=/fixtures/scenes/showcase.json&assets=/fixtures";
const hasGame = existsSync(join(repo, "assets", "build.json"));

async function openLevel(h) {
  if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
  const g = await openGame(h);
  // The transfer scene hands over to a level; wait until a level's buttons exist.
  await waitFor(g.page, () => window.emberlane.buttons().length > 0, null, { what: "a start control", timeout: 30000 });
  return g;
}

// Taps the button that starts the run (by its wiring), else the first one shown.
async function tapStart(g) {
  const buttons = await g.page.evaluate(() => window.emberlane.buttons());
  const start = buttons.find((b) => /start/i.test(b.operation) || /start/i.test(b.component)) || buttons[0];
  const box = await canvasBox(g.page);
  const [x, y] = toPage(box, (start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2);
  await tap(g.cdp, x, y);
  await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                { what: "START_GAME after the tap" });
}

// A level of a few seconds (web/test-fixtures/scenes/short_level.json): the start, a
// short straight track, the finish and the finishing screen of the real game.
async function openShortLevel(h) {
  if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
  const g = await openGame(h, "scene=/fixtures/scenes/short_level.json");
  await waitFor(g.page, () => window.emberlane.buttons().length > 0, null, { what: "a start control", timeout: 30000 });
  return g;
}

async function storedSettings(page) {
  return page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
    .filter((k) => k.startsWith("emberlane:")).map((k) => [k.slice(10), localStorage.getItem(k)])));
}

export default [
  ["the canvas fills the phone screen at the device pixel ratio", async (h) => {
    const g = await openGame(h, hasGame ? "" : fixture);
    const size = await g.page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight,
               viewport: document.querySelector("meta[name=viewport]").content };
    });
    assert(size.cssW === 360 && size.cssH === 640, `canvas CSS size ${size.cssW}x${size.cssH}`);
    assert(size.w === 720 && size.h === 1280, `canvas backing store ${size.w}x${size.h}, expected 720x1280`);
    assert(/viewport-fit=cover/.test(size.viewport), "viewport-fit=cover missing");
    const stats = await g.page.evaluate(() => window.emberlane.stats());
    assert(stats.width === 720 && stats.height === 1280, `renderer drew ${stats.width}x${stats.height}`);
    await g.page.close();
  }],

  ["a screenshot shows a scene, not a blank or single-colour frame", async (h) => {
    const g = await openGame(h, hasGame ? "" : fixture);
    await waitSteps(g.page, 25);
    const png = await g.page.locator("#canvas").screenshot();
    const stats = pictureStats(decodePng(png));
    assert(stats.colours >= 40, `only ${stats.colours} distinct colours`);
    assert(stats.stddev >= 8, `brightness barely varies (spread ${stats.stddev.toFixed(1)})`);
    const draw = await g.page.evaluate(() => window.emberlane.stats());
    assert(draw.drawCalls >= 2 && draw.meshInstances > 0, `renderer reports ${JSON.stringify(draw)}`);
    if (process.env.EMBERLANE_SCREENSHOTS) {
      mkdirSync(process.env.EMBERLANE_SCREENSHOTS, { recursive: true });
      writeFileSync(join(process.env.EMBERLANE_SCREENSHOTS, "phone-start.png"), png);
    }
    await g.page.close();
  }],

  ["tap to start, then a swipe right moves the flame one lane right", async (h) => {
    const g = await openLevel(h);
    await tapStart(g);
    await waitSteps(g.page, 15);
    const before = await g.page.evaluate(() => window.emberlane.state());
    const box = await canvasBox(g.page);
    const [x0, y0] = toPage(box, 0.35, 0.4);
    const [x1, y1] = toPage(box, 0.75, 0.4);
    await swipe(g.cdp, x0, y0, x1, y1);
    await waitFor(g.page, (lane) => window.emberlane.state().lane !== null && window.emberlane.state().lane !== lane,
                  before.lane, { what: "the lane to change" });
    const after = await g.page.evaluate(() => window.emberlane.state());
    const from = before.lane === null ? 1 : before.lane;
    assert(after.lane === from + 1, `lane went from ${from} to ${after.lane}`);
    const swipes = after.messages.filter((m) => m.type === "INPUT_X_CHANGED");
    assert(swipes.length >= 1 && swipes[swipes.length - 1].data > 0, `no rightward INPUT_X_CHANGED: ${JSON.stringify(swipes)}`);
    assert(typeof after.fire === "number" && after.fire > 0, `fire value ${after.fire}`);
    const scroll = await g.page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, scale: window.visualViewport.scale }));
    assert(scroll.x === 0 && scroll.y === 0 && scroll.scale === 1, `the page moved: ${JSON.stringify(scroll)}`);
    if (process.env.EMBERLANE_SCREENSHOTS) {
      await waitSteps(g.page, 35);
      mkdirSync(process.env.EMBERLANE_SCREENSHOTS, { recursive: true });
      writeFileSync(join(process.env.EMBERLANE_SCREENSHOTS, "phone-run.png"), await g.page.locator("#canvas").screenshot());
    }
    await g.page.close();
  }],

  ["a swipe neither scrolls nor zooms the page", async (h) => {
    const g = await openGame(h, hasGame ? "" : fixture);
    const box = await canvasBox(g.page);
    await swipe(g.cdp, ...toPage(box, 0.5, 0.3), ...toPage(box, 0.5, 0.8));
    await swipe(g.cdp, ...toPage(box, 0.2, 0.5), ...toPage(box, 0.9, 0.5));
    const s = await g.page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, scale: window.visualViewport.scale,
                                             action: getComputedStyle(document.getElementById("canvas")).touchAction }));
    assert(s.x === 0 && s.y === 0 && s.scale === 1, `the page moved: ${JSON.stringify(s)}`);
    assert(s.action === "none", `touch-action is ${s.action}`);
    await g.page.close();
  }],

  ["a hidden page pauses the game, the level's pause screen waits for a tap, and the time away is not played", async (h) => {
    const g = await openGame(h, hasGame ? "" : fixture);
    // All in the page, by its own display frames and clock: a busy machine gives
    // fewer frames, never a different verdict.
    const install = () => {
      window.emberlaneTest = {
        steps: () => window.emberlane.stats().frames,
        // Game time: the level's own pause screen still takes frames, but plays none.
        gameTime: () => window.emberlane.stats().gameTime,
        // The page's pause screen, or the level's (its whole-screen resume control).
        pauseShown: () => getComputedStyle(document.getElementById("pause")).display !== "none" ||
                          window.emberlane.buttons().some((b) => b.operation === "Resume"),
        frames: (n) => new Promise((ok) => {
          let seen = 0;
          const tick = () => (++seen >= n ? ok() : requestAnimationFrame(tick));
          requestAnimationFrame(tick);
        }),
      };
    };
    await g.page.evaluate(install);
    const away = await g.page.evaluate(async () => {
      const { steps, frames, gameTime, pauseShown } = window.emberlaneTest;
      const setHidden = (v) => {
        Object.defineProperty(document, "hidden", { value: v, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: v ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      };
      setHidden(true);
      const hiddenAt = steps();
      const awayFrom = performance.now();
      await frames(30); // the game's loop ticks as often while hidden
      const stillHidden = steps();
      const awayMs = performance.now() - awayFrom;
      const hiddenTime = gameTime();
      setHidden(false);
      await frames(30); // back on the page: the game waits for the player
      return { hiddenAt, stillHidden, awayMs, paused: window.emberlane.state().paused, shown: pauseShown(),
               waiting: steps(), hiddenTime, waitingTime: gameTime() };
    });
    assert(away.stillHidden === away.hiddenAt, `the game ran ${away.stillHidden - away.hiddenAt} steps while hidden`);
    assert(away.paused && away.shown, `no pause screen after the return: ${JSON.stringify(away)}`);
    assert(away.waitingTime === away.hiddenTime,
           `the game played ${away.waitingTime - away.hiddenTime} s behind the pause screen`);
    // A player's tap on the pause screen.
    const box = await canvasBox(g.page);
    await tap(g.cdp, ...toPage(box, 0.5, 0.5));
    const r = await g.page.evaluate(async (pausedTime) => {
      const { frames, gameTime } = window.emberlaneTest;
      const deadline = performance.now() + 30000;
      while (gameTime() === pausedTime && performance.now() < deadline) await frames(1);
      await frames(5);
      const s = window.emberlane.state();
      return { paused: s.paused, played: Math.round((gameTime() - pausedTime) / 0.02),
               sinceMs: performance.now() - s.resumedAt };
    }, away.waitingTime);
    assert(!r.paused, "the pause screen stayed after the tap");
    assert(r.played > 0, `the game did not resume within 30 s of the tap`);
    // Steps of 20 ms: no more than the time since the tap holds, whatever was away.
    const allowed = Math.floor(r.sinceMs / 20) + 1;
    assert(r.played <= allowed, `${r.played} steps in ${r.sinceMs.toFixed(0)} ms after ${away.awayMs.toFixed(0)} ms away`);
    await g.page.close();
  }],

  ["settings the game writes land in localStorage", async (h) => {
    // A short level lost at its finish, then RETRY: leaving it stores the skin progress.
    const g = await openShortLevel(h);
    await tapStart(g);
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"type":"FINISH_SCREEN_SHOW"')), null,
                  { what: "the finishing screen after a lost mini-game", timeout: 90000 });
    await tapButton(g, "Restart");
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"kind":"settings"')), null,
                  { what: "settings written on leaving the level", timeout: 30000 });
    const writes = await g.page.evaluate(() => window.emberlane.trace().map((l) => JSON.parse(l))
      .filter((r) => r.kind === "settings" && "key" in r));
    assert(writes.length > 0, "the level wrote no settings");
    // Hiding the page flushes whatever the game has not flushed itself.
    await g.page.evaluate(() => {
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const stored = await storedSettings(g.page);
    const last = {};
    for (const w of writes) last[w.key] = String(w.value);
    for (const [key, value] of Object.entries(last))
      assert(stored[key] === value, `"${key}": stored ${stored[key]}, last written ${value}`);
    await g.page.close();
  }],

  ["a level won with touches is remembered after a reload", async (h) => {
    const g = await openShortLevel(h);
    const level = Number((await storedSettings(g.page))["Current level"] || 1);
    await tapStart(g);
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"type":"FINISH_GAME_START"')), null,
                  { what: "the flame at the finish", timeout: 90000 });
    // The mini-game: a tap whenever the lantern sinks below the middle, until it is decided.
    const box = await canvasBox(g.page);
    for (;;) {
      const now = await g.page.evaluate(() => {
        const records = window.emberlane.trace().map((l) => JSON.parse(l));
        const decided = records.find((r) => r.kind === "message" && r.type === "FINISH_GAME_FINISH");
        const progress = records.filter((r) => r.kind === "minigame").map((r) => r.progress);
        return { decided: decided ? decided.data : null, progress: progress.length ? progress[progress.length - 1] : 0.5 };
      });
      if (now.decided !== null) {
        assert(now.decided === true, "the mini-game was lost");
        break;
      }
      if (now.progress < 0.45) {
        await tap(g.cdp, ...toPage(box, 0.5, 0.6));
        await waitSteps(g.page, 3);
      } else {
        await waitSteps(g.page, 1);
      }
    }
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"type":"FINISH_SCREEN_SHOW"')), null,
                  { what: "the win screen", timeout: 60000 });
    await tapButton(g, "TransferToNextlevel");
    await waitFor(g.page, (n) => window.emberlane.trace().some((l) => l.includes('"key":"Current level","value":' + n)),
                  level + 1, { what: "the next level stored", timeout: 30000 });
    await g.page.close();

    // A fresh page from the same storage: the transfer scene picks the level won into.
    const again = await openLevel(h);
    await waitFor(again.page, (n) => window.emberlane.trace().some((l) => l.includes("Current level from SceneTransition: " + n)),
                  level + 1, { what: `level ${level + 1} after the reload`, timeout: 30000 });
    assert(Number((await storedSettings(again.page))["Current level"]) === level + 1, "the stored level went back");
    await again.page.close();
  }],

  ["every haptic request of a run reaches navigator.vibrate with its pattern", async (h) => {
    const g = await openLevel(h);
    await tapStart(g);
    // Run into whatever the lanes hold, changing lanes now and then (right first, as
    // the first level's prompt asks), until something has vibrated or the run has had
    // its share of game time.
    const box = await canvasBox(g.page);
    const vibrated = () => g.page.evaluate(() => window.emberlane.trace().some((l) => JSON.parse(l).kind === "haptic"));
    const moves = [[0.3, 0.7], [0.7, 0.3], [0.7, 0.3], [0.3, 0.7]];
    for (let i = 0; i < 24 && (i < 4 || !(await vibrated())); ++i) {
      const [a, b] = moves[i % moves.length];
      await swipe(g.cdp, ...toPage(box, a, 0.4), ...toPage(box, b, 0.4));
      await waitSteps(g.page, 35);
    }
    const { requests, vibrations } = await g.page.evaluate(() => ({
      requests: window.emberlane.trace().map((l) => JSON.parse(l)).filter((r) => r.kind === "haptic").map((r) => r.pattern),
      vibrations: window.emberlane.state().vibrations,
    }));
    if (requests.length === 0) throw new Skip("the run touched nothing that vibrates");
    const expected = requests.map((p) => (p === "Failure" ? "[60,40,60]" : p === "Soft" ? "8" : "20"));
    assert(JSON.stringify(vibrations.map((v) => JSON.stringify(v))) === JSON.stringify(expected),
           `vibrations ${JSON.stringify(vibrations)} for requests ${JSON.stringify(requests)}`);
    await g.page.close();
  }],
];
