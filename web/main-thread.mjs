// The page's main-thread time per displayed frame while a level plays: every animation
// frame callback (the game's steps, the scene read and the GL calls) timed in the page,
// in headless Chromium on SwiftShader at 360x640, while an input script plays the level
// in real time:
//   node web/main-thread.mjs LEVEL SCRIPT [SECONDS]    (build first: cmake --workflow --preset web;
//                                                       EMBERLANE_SITE=DIR measures another build)
// SCRIPT is an input script such as `emberlane autoplay --level N --script FILE` writes.
// Prints the median, 90th percentile and worst callback over the displayed frames from
// the second second of game time to SECONDS (default 12), with the last frame's draw
// calls and triangles. A shared machine's load only ever adds time: compare builds in
// turns on the same machine. This compares builds unthrottled; the phone budget, with
// the whole frame's main-thread work under 4x throttling, is web/phone-budget.mjs.
import { readFileSync } from "node:fs";
import { percentile, timeFrameCallbacks } from "./frame-timing.mjs";
import { startHarness, waitFor } from "./tests/harness.mjs";

const [level, scriptFile, seconds = "12"] = process.argv.slice(2);
if (!level || !scriptFile) {
  console.error("usage: node web/main-thread.mjs LEVEL SCRIPT [SECONDS]");
  process.exit(2);
}
const script = readFileSync(scriptFile, "utf8");
const until = Number(seconds);

const h = await startHarness();
try {
  const page = await h.context.newPage();
  await timeFrameCallbacks(page, { gameTime: true });
  const query = new URLSearchParams({ start: level, seed: "1", script });
  await page.goto(`${h.url}?${query}`);
  await waitFor(page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game to start" });
  await waitFor(page, (t) => window.emberlane.stats().gameTime >= t, until,
                { what: `${until} s of game time`, timeout: 180000 });
  const { frames, stats } = await page.evaluate(() => ({ frames: window.__frames, stats: window.emberlane.stats() }));
  const ms = frames.ms.filter((_, i) => frames.gameTime[i] >= 1 && frames.gameTime[i] <= until).sort((a, b) => a - b);
  console.log(`level ${level}: ${ms.length} frames, main thread per frame median ${percentile(ms, 50).toFixed(2)} ms, ` +
              `p90 ${percentile(ms, 90).toFixed(2)} ms, worst ${ms[ms.length - 1].toFixed(2)} ms; ` +
              `last frame ${stats.drawCalls} draw calls, ${stats.triangles} triangles`);
  await page.close();
} finally {
  await h.close();
}
