// Phone-sized screenshots (360 x 640 CSS pixels) of the test level at chosen moments of
// a reproducible run, for looking at colours, light and the horizon:
//   node web/screenshots.mjs OUTDIR [SUFFIX]     (build first: cmake --workflow --preset web)
// Each shot replays the run's script to its moment and keeps the last frame drawn.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openGame, repo, startHarness, waitFor } from "./tests/harness.mjs";

const [outDir = "shots", suffix = ""] = process.argv.slice(2);
const script = readFileSync(join(repo, "tests", "data", "test_level", "to_the_end.txt"), "utf8");
const shots = [
  ["start", 0.3],   // the start screen over the flame
  ["run", 3.0],     // lanterns of both kinds ahead
  ["rage", 13.0],   // the flame raging
  ["hit", 15.16],   // just after a hit on an obstacle
  ["end", 31.5],    // the end of the track and what lies beyond
];

mkdirSync(outDir, { recursive: true });
const h = await startHarness();
try {
  for (const [name, seconds] of shots) {
    const query = new URLSearchParams({ replay: "1", seed: "3", scene: "/assets/scenes/test_level.json",
                                        script, seconds: String(seconds) });
    const g = await openGame(h, query.toString());
    await waitFor(g.page, () => window.emberlane.state().replayDone, null, { what: "the replay", timeout: 60000 });
    const file = join(outDir, `${name}${suffix}.png`);
    writeFileSync(file, await g.page.locator("#canvas").screenshot({ scale: "css" }));
    const stats = await g.page.evaluate(() => window.emberlane.stats());
    console.log(`${file}: ${stats.drawCalls} draw calls, ${stats.meshInstances} meshes, ${stats.glows} glows`);
    await g.page.close();
  }
} finally {
  await h.close();
}
