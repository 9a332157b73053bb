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
// turns on the same machine.
import { readFileSync } from "node:fs";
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
  await page.addInitScript(() => {
    // Wrap the browser's frame callbacks before the game's module asks for them.
    const samples = [];
    window.__frameSamples = samples;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      callback(time);
      const stats = window.emberlane && window.emberlane.stats ? window.emberlane.stats() : null;
      if (stats && stats.gameTime !== undefined) samples.push([stats.gameTime, performance.now() - start]);
    });
  });
  const query = new URLSearchParams({ start: level, seed: "1", script });
  await page.goto(`${h.url}?${query}`);
  await waitFor(page, () => window.emberlane && window.emberlane.state().ready, null, { what: "the game to start" });
  await waitFor(page, (t) => window.emberlane.stats().gameTime >= t, until,
                { what: `${until} s of game time`, timeout: 180000 });
  const { samples, stats } = await page.evaluate(() => ({ samples: window.__frameSamples, stats: window.emberlane.stats() }));
  const ms = samples.filter(([t]) => t >= 1 && t <= until).map(([, d]) => d).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  console.log(`level ${level}: ${ms.length} frames, main thread per frame median ${at(0.5).toFixed(2)} ms, ` +
              `p90 ${at(0.9).toFixed(2)} ms, worst ${ms[ms.length - 1].toFixed(2)} ms; ` +
              `last frame ${stats.drawCalls} draw calls, ${stats.triangles} triangles`);
  await page.close();
} finally {
  await h.close();
}
