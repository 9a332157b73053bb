// The screens around a run on the phone page: the settings panel's choices survive a
// reload, the pause button stops the game's time until the pause screen is tapped, the
// mini-game's instruction comes and goes with the taps, and the lose screen's hint says
// how the run was lost.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Skip, assert, openGame, repo, tapButton, waitFor } from "./harness.mjs";

// The test level played in the page from an input script, as fast as the page can:
// the watch records of the named objects, in order. The game moment a test needs comes
// from the script, never from when a touch happens to arrive.
async function playScript(h, script, seconds, watches) {
  if (!existsSync(join(repo, "assets", "scenes", "test_level.json"))) throw new Skip("no test level");
  const fragment = new URLSearchParams([["script", script], ...watches.map((w) => ["watch", w])]);
  const g = await openGame(h, `replay=1&seed=1&seconds=${seconds}&scene=/assets/scenes/test_level.json#${fragment}`);
  await waitFor(g.page, () => window.emberlane.state().replayDone || window.emberlane.state().errors.length, null,
                { what: "the scripted run to end", timeout: 90000 });
  const st = await g.page.evaluate(() => window.emberlane.state());
  assert(st.errors.length === 0, `the page reported: ${st.errors.join("; ")}`);
  const records = (await g.page.evaluate(() => window.emberlane.trace())).map((l) => JSON.parse(l));
  await g.page.close();
  return records;
}
const testScript = (name) => readFileSync(join(repo, "tests", "data", "test_level", name), "utf8");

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

  ["the mini-game's instruction shows once taps count and goes at the first counted tap", async (h) => {
    // To the finish, a tap in the flight to the mini-game (it does not count), then the
    // first counted tap at 33.0 s.
    const label = "HUD/FinishScreen/Panel/Instruction/Label";
    const records = (await playScript(h, testScript("to_the_end.txt") + "30.5 tap 0.5 0.5\n33.0 tap 0.5 0.5\n", 35,
                                      [`${label}:alpha,active`])).filter((r) => r.kind === "watch" && r.path === label);
    const alphaAt = (t) => records.filter((r) => "alpha" in r && r.time <= t + 1e-6).map((r) => r.alpha).pop();
    const shown = records.find((r) => r.alpha === 1);
    assert(shown, `the instruction never showed: ${JSON.stringify(records)}`);
    assert(shown.time > 30.5 && shown.time < 33.0, `shown at ${shown.time} s, not between the flight's tap and the first counted tap`);
    assert(alphaAt(30.6) === 0, `shown at the flight's tap (alpha ${alphaAt(30.6)})`);
    assert(alphaAt(32.98) === 1, `not fully shown while the mini-game waits for its first tap (alpha ${alphaAt(32.98)})`);
    assert(alphaAt(33.3) < 1, "still fully shown after the first counted tap");
    const gone = records.find((r) => r.active === false && r.time >= 33.0);
    assert(gone, "the instruction never went away after the first counted tap");
    assert(!records.some((r) => r.time > gone.time && (r.active === true || r.alpha > 0)), "the instruction came back");
  }],

  ["a run lost on the track says the flame burned out, not how to play the mini-game", async (h) => {
    // The left lane from the first second: its lanterns are of other colours and the
    // flame burns down before the finish, without a blow taking the last of it.
    const hint = "Finishing Screen/Lose/Panel/Hint";
    const records = await playScript(h, "0.5 tap 0.5 0.5\n1.0 swipe left\n", 20, [`${hint}:text`]);
    const out = records.find((r) => r.kind === "message" && r.type === "FIRE_EXTINGUISHED");
    assert(out, "the flame did not go out");
    const finish = records.find((r) => r.kind === "message" && r.type === "FINISH_GAME_FINISH");
    assert(finish && finish.data === false && finish.frame === out.frame, "the run did not end where the flame went out");
    const texts = records.filter((r) => r.kind === "watch" && r.path === hint);
    const last = texts[texts.length - 1];
    assert(last.frame > out.frame, `the hint did not change after the loss: ${JSON.stringify(texts)}`);
    assert(last.text === "Your flame burned out. Catch lanterns of your colour to feed it", `the hint says "${last.text}"`);
  }],
];
