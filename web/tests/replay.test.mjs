// The same seed and input script give the same trace in the browser as in the headless
// runner, line for line, the checksum of the mix at the end included.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assert, openGame, repo, waitFor } from "./harness.mjs";

function nativeBinary() {
  const candidates = [process.env.EMBERLANE_BIN, join(repo, "build", "debug", "emberlane"), join(repo, "build", "release", "emberlane")];
  const found = candidates.find((p) => p && existsSync(p));
  if (!found) throw new Error("no native emberlane binary (build the debug preset or set EMBERLANE_BIN)");
  return found;
}

// Taps the middle (where a start screen takes a tap), then swipes both ways.
const script = [
  "# replay test",
  "0.8 tap 0.5 0.5",
  "1.6 tap 0.5 0.3",
  "2.5 swipe right",
  "3.4 swipe left",
  "4.1 swipe left",
  "5.0 swipe right 0.3 0.15",
].join("\n");

function compare(native, browser) {
  const n = Math.max(native.length, browser.length);
  for (let i = 0; i < n; ++i) {
    if (native[i] !== browser[i])
      return `line ${i + 1} differs:\n      native:  ${native[i] ?? "(none)"}\n      browser: ${browser[i] ?? "(none)"}`;
  }
  return null;
}

async function replayCase(h, { seed, seconds, scene, assetsNative, assetsWeb, start, dt, input = script, lockstep = false }) {
  const dir = mkdtempSync(join(tmpdir(), "emberlane-replay-"));
  try {
    writeFileSync(join(dir, "script.txt"), input + "\n");
    const args = ["sim", "--seed", String(seed), "--seconds", String(seconds), "--input", join(dir, "script.txt"),
                  "--trace", join(dir, "native.jsonl"), "--memory-settings"];
    if (start !== undefined) args.push("--start", String(start));
    if (dt !== undefined) args.push("--dt", String(dt));
    if (scene) args.push("--scene", join(repo, scene), "--assets", join(repo, assetsNative));
    else args.push("--assets", join(repo, "assets"));
    execFileSync(nativeBinary(), args, { stdio: ["ignore", "ignore", "pipe"] });
    const native = readFileSync(join(dir, "native.jsonl"), "utf8").split("\n").filter((l) => l.length);

    const q = new URLSearchParams({ replay: "1", seed: String(seed), seconds: String(seconds), script: input });
    if (start !== undefined) q.set("start", String(start));
    if (dt !== undefined) q.set("dt", String(dt));
    if (lockstep) q.set("lockstep", "1");
    if (scene) { q.set("scene", "/" + scene.replace(/^web\/test-fixtures\//, "fixtures/")); q.set("assets", assetsWeb); }
    const g = await openGame(h, q.toString());
    if (lockstep) {
      // Each display frame runs one step: over 20 frames the step count goes up by one each.
      const seen = await g.page.evaluate(() => new Promise((done) => {
        const frames = [];
        const look = () => {
          const s = window.emberlane.stats();
          if (!window.emberlane.state().replayDone) frames.push([s.frames, s.stepsRun]);
          if (frames.length < 20 && !window.emberlane.state().replayDone) requestAnimationFrame(look);
          else done(frames);
        };
        requestAnimationFrame(look);
      }));
      assert(seen.length === 20, `the replay ended within ${seen.length} display frames`);
      for (let i = 1; i < seen.length; ++i)
        assert(seen[i][1] === 1 && seen[i][0] === seen[i - 1][0] + 1,
               `display frames ran these steps (count, in the frame): ${JSON.stringify(seen)}`);
    }
    await waitFor(g.page, () => window.emberlane.state().replayDone || window.emberlane.state().errors.length, null,
                  { what: "the replay to finish", timeout: 60000 });
    const st = await g.page.evaluate(() => window.emberlane.state());
    assert(st.errors.length === 0, `the page reported: ${st.errors.join("; ")}`);
    const browser = await g.page.evaluate(() => window.emberlane.trace());
    await g.page.close();
    assert(native.length > 0, "the native trace is empty");
    const diff = compare(native, browser);
    assert(!diff, diff);
    const last = JSON.parse(native[native.length - 1]);
    assert(last.kind === "audio" && last.samples > 0, `the trace does not end with the mix's checksum: ${native.at(-1)}`);
    return native;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The autopilot's winning run of level 1, for a replay whose mix is full of cues.
function winningScript(dir) {
  const file = join(dir, "level1.txt");
  const out = execFileSync(nativeBinary(), ["autoplay", "--level", "1", "--script", file], { encoding: "utf8" });
  const m = out.match(/--seed (\d+) --dt (\S+) --seconds (\S+)/);
  if (!m) throw new Error(`the autopilot printed no replay command: ${out}`);
  return { seed: Number(m[1]), dt: m[2], seconds: m[3], input: readFileSync(file, "utf8") };
}

export default [
  ["the browser replays a seed and input script to the same trace as emberlane sim", async (h) => {
    if (existsSync(join(repo, "assets", "build.json"))) {
      await replayCase(h, { seed: 7, seconds: 8 });
    } else {
      await replayCase(h, { seed: 7, seconds: 3, scene: "web/test-fixtures/scenes/showcase.json",
                            assetsNative: "web/test-fixtures", assetsWeb: "/fixtures" });
    }
  }],
  ["a lockstep page runs one game step every display frame and replays to the same trace as emberlane sim", async (h) => {
    if (existsSync(join(repo, "assets", "build.json"))) await replayCase(h, { seed: 3, seconds: 4, lockstep: true });
    else await replayCase(h, { seed: 3, seconds: 2, scene: "web/test-fixtures/scenes/showcase.json",
                               assetsNative: "web/test-fixtures", assetsWeb: "/fixtures", lockstep: true });
  }],
  ["the browser replays the winning run of level 1 to the same cues and the same mix as emberlane sim", async (h) => {
    if (!existsSync(join(repo, "assets", "build.json"))) return;
    const dir = mkdtempSync(join(tmpdir(), "emberlane-autoplay-"));
    try {
      const run = winningScript(dir);
      const native = await replayCase(h, { ...run, start: 1 });
      const cues = native.map((l) => JSON.parse(l)).filter((r) => r.kind === "sound").map((r) => r.cue);
      for (const cue of ["feed", "coin", "finish", "tap", "win"])
        assert(cues.includes(cue), `no ${cue} cue in the run: ${[...new Set(cues)].join(", ")}`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }],
];
