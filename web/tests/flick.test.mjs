// Quick flicks on a slow phone: with the CPU throttled twentyfold the page draws about
// ten frames a second, so a flick's press, moves and release often arrive within one frame. Every
// flick must still reach the swipe rules as one swipe.
import { assert, canvasBox, openGame, toPage, waitFor } from "./harness.mjs";

// A long straight track with nothing on it and a fire that keeps: the run outlasts any
// number of flicks.
const level = "scene=/fixtures/scenes/flicks.json&assets=/assets&trace=all";

async function startRun(g) {
  await waitFor(g.page, () => window.emberlane.buttons().length > 0, null, { what: "the start control", timeout: 30000 });
  const [b] = await g.page.evaluate(() => window.emberlane.buttons());
  const box = await canvasBox(g.page);
  const [x, y] = toPage(box, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  await g.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await g.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                { what: "START_GAME", timeout: 30000 });
}

const swipesSeen = () => window.emberlane.trace().filter((l) => l.includes('"INPUT_X_CHANGED"')).length;

// Press, two moves and the release sent at once, without waiting for the page to handle
// each: on the throttled page they queue up and reach the game within one of its frames,
// the case under test. No pause of the test's own paces them, so a busy machine cannot
// stretch a flick over more game time than a swipe may take.
async function flick(cdp, x0, x1, y) {
  const touch = (type, x) => cdp.send("Input.dispatchTouchEvent",
                                      { type, touchPoints: x === undefined ? [] : [{ x, y, id: 1 }] });
  await Promise.all([touch("touchStart", x0), touch("touchMove", (x0 + x1) / 2), touch("touchMove", x1),
                     touch("touchEnd")]);
}

export default [
  ["every one of 20 quick flicks registers at a low frame rate", async (h) => {
    const g = await openGame(h, level);
    await startRun(g);
    await g.cdp.send("Emulation.setCPUThrottlingRate", { rate: 20 });
    try {
      const box = await canvasBox(g.page);
      const [left] = toPage(box, 0.3, 0.4);
      const [right, y] = toPage(box, 0.7, 0.4);
      const before = await g.page.evaluate(swipesSeen);
      const framesBefore = (await g.page.evaluate(() => window.emberlane.stats())).frames;
      for (let i = 0; i < 20; ++i) {
        // Right, left, right...: the flame stays on the track's lanes.
        if (i % 2 === 0) await flick(g.cdp, left, right, y);
        else await flick(g.cdp, right, left, y);
        const ended = await g.page.evaluate(() => window.emberlane.state().messages
          .some((m) => m.type === "FIRE_EXTINGUISHED"));
        assert(!ended, `the run ended before flick ${i + 1}`);
        await waitFor(g.page, ([seen, want]) => {
          const n = window.emberlane.trace().filter((l) => l.includes('"INPUT_X_CHANGED"')).length;
          return n - seen >= want;
        }, [before, i + 1], { what: `flick ${i + 1} of 20 to register as a swipe`, timeout: 15000 });
        const last = await g.page.evaluate(() => {
          const lines = window.emberlane.trace().filter((l) => l.includes('"INPUT_X_CHANGED"'));
          return JSON.parse(lines[lines.length - 1]).data;
        });
        assert(i % 2 === 0 ? last > 0 : last < 0, `flick ${i + 1} registered the wrong way (${last})`);
      }
      const after = await g.page.evaluate(swipesSeen);
      assert(after - before === 20, `${after - before} swipes for 20 flicks`);
      const frames = (await g.page.evaluate(() => window.emberlane.stats())).frames - framesBefore;
      console.log(`      (20 flicks over ${frames} game steps)`);
    } finally {
      await g.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 }).catch(() => {});
      await g.page.close();
    }
  }],
];
