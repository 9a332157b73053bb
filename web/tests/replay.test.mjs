// The same seed and input script give the same trace in the browser as in the headless
// runner, line for line.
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

async function replayCase(h, { seed, seconds, scene, assetsNative, assetsWeb }) {
  const dir = mkdtempSync(join(tmpdir(), "emberlane-replay-"));
  try {
    writeFileSync(join(dir, "script.txt"), script + "\n");
    const args = ["sim", "--seed", String(seed), "--seconds", String(seconds), "--input", join(dir, "script.txt"),
                  "--trace", join(dir, "native.jsonl"), "--memory-settings"];
    if (scene) args.push("--scene", join(repo, scene), "--assets", join(repo, assetsNative));
    else args.push("--assets", join(repo, "assets"));
    execFileSync(nativeBinary(), args, { stdio: ["ignore", "ignore", "pipe"] });
    const native = readFileSync(join(dir, "native.jsonl"), "utf8").split("\n").filter((l) => l.length);

    const q = new URLSearchParams({ replay: "1", seed: String(seed), seconds: String(seconds), script });
    if (scene) { q.set("scene", "/" + scene.replace(/^web\/test-fixtures\//, "fixtures/")); q.set("assets", assetsWeb); }
    const g = await openGame(h, q.toString());
    await waitFor(g.page, () => window.emberlane.state().replayDone || window.emberlane.state().errors.length, null,
                  { what: "the replay to finish", timeout: 60000 });
    const st = await g.page.evaluate(() => window.emberlane.state());
    assert(st.errors.length === 0, `the page reported: ${st.errors.join("; ")}`);
    const browser = await g.page.evaluate(() => window.emberlane.trace());
    await g.page.close();
    assert(native.length > 0, "the native trace is empty");
    const diff = compare(native, browser);
    assert(!diff, diff);
    return native.length;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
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
];
