// The screens around a run on the phone page: the settings panel's choices survive a
// reload, and the pause button stops the game's time until the pause screen is tapped.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { Skip, assert, openGame, repo, tapButton, waitFor } from "./harness.mjs";

const stored = (page, key) => page.evaluate((k) => localStorage.getItem(`emberlane:${k}`), key);

export default [
  ["the settings panel's choices are stored and read back after a reload", async (h) => {
    if (!existsSync(join(repo, "assets", "build.json"))) throw new Skip("the game has no build list yet");
    const g = await openGame(h);
    await tapButton(g, "Open");
    await tapButton(g, "Toggle", "Vibration");
    await waitFor(g.page, () => localStorage.getItem("emberlane:Vibration") === "0", null, { what: "Vibration stored off" });
    await g.page.reload();
    await waitFor(g.page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game after the reload" });
    assert((await stored(g.page, "Vibration")) === "0", "the reload lost the choice");
    // The game read it back: the switch now turns vibration on again.
    await tapButton(g, "Open");
    await tapButton(g, "Toggle", "Vibration");
    await waitFor(g.page, () => localStorage.getItem("emberlane:Vibration") === "1", null,
                  { what: "the switch to flip what the reloaded game read" });
    await g.page.close();
  }],

  ["the pause button stops the game's time until the pause screen is tapped", async (h) => {
    if (!existsSync(join(repo, "assets", "build.json"))) throw new Skip("the game has no build list yet");
    const g = await openGame(h);
    // Level 1, whatever earlier tests stored in this profile: it lasts long without a swipe,
    // while a later level can burn the idle flame out before a busy machine taps Pause.
    await g.page.evaluate(() => localStorage.clear());
    await g.page.reload();
    await waitFor(g.page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game after the reload" });
    await tapButton(g, "StartGame");
    await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                  { what: "the run to start" });
    await tapButton(g, "Pause");
    await waitFor(g.page, () => window.emberlane.state().paused, null, { what: "the pause" });
    const still = await g.page.evaluate(async () => {
      const frames = (n) => new Promise((ok) => { let k = 0; const t = () => (++k >= n ? ok() : requestAnimationFrame(t)); requestAnimationFrame(t); });
      const t0 = window.emberlane.stats().gameTime, f0 = window.emberlane.stats().frames;
      await frames(30);
      return { t0, t1: window.emberlane.stats().gameTime, steps: window.emberlane.stats().frames - f0 };
    });
    assert(still.steps > 0, "no frames ran behind the pause screen");
    assert(still.t1 === still.t0, `game time ran on while paused: ${JSON.stringify(still)}`);
    await tapButton(g, "Resume");
    await waitFor(g.page, (t) => window.emberlane.stats().gameTime > t && !window.emberlane.state().paused, still.t1,
                  { what: "the game to go on after the tap" });
    await g.page.close();
  }],
];
