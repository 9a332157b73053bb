// What the page's frame measurements share (web/phone-budget.mjs, web/main-thread.mjs):
// an input script with the run settings its header names, percentiles, and the timing of
// the page's animation-frame callbacks, in the page itself.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repo } from "./tests/harness.mjs";

export const nativeRunner = () => process.env.EMBERLANE_BIN || join(repo, "build/release/emberlane");

// An input script's commands (comments dropped) with the seed, step and length its
// "# Replay:" header gives, as `emberlane autoplay --script` writes it.
export function parseScript(text) {
  const header = text.split("\n").find((l) => l.startsWith("# Replay:")) || "";
  const flag = (name) => (header.match(new RegExp(`--${name} (\\S+)`)) || [])[1];
  return {
    text,
    body: text.split("\n").filter((l) => l.trim() && !l.startsWith("#")).join("\n"),
    seed: flag("seed") || "1",
    dt: flag("dt") || "0.02",
    seconds: flag("seconds") ? Number(flag("seconds")) : null,
  };
}

// The script the autopilot wins level N with, from the native runner.
export function autoplayScript(level) {
  const dir = mkdtempSync(join(tmpdir(), "emberlane-frames-"));
  try {
    const file = join(dir, "script.txt");
    execFileSync(nativeRunner(), ["autoplay", "--level", String(level), "--script", file], { stdio: "ignore" });
    return parseScript(readFileSync(file, "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The value at percentile p (0-100) of an ascending array: the smallest value with at
// least p % of the values at or below it.
export const percentile = (sorted, p) =>
  sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];

export function summary(values, digits = 1) {
  const s = Float64Array.from(values).sort();
  if (s.length === 0) return "no frames";
  const f = (v) => v.toFixed(digits);
  return `median ${f(percentile(s, 50))}, p95 ${f(percentile(s, 95))}, p99 ${f(percentile(s, 99))}, ` +
         `max ${f(s[s.length - 1])} ms`;
}

export const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

// Installs, before the game's module asks for its first frame, a wrapper that times each
// animation-frame callback (the game's steps, the scene read and the GL calls) with the
// page's clock. window.__frames.ms holds the durations and window.__frames.at the
// callbacks' start times, for the callbacks run while window.__frames.on is true (from
// the start when `from` is "start"). With `gameTime`, window.__frames.gameTime holds the
// game time after each callback (a call into the game each frame: for comparing builds,
// not for a budget).
export async function timeFrameCallbacks(page, { from = "start", gameTime = false } = {}) {
  await page.addInitScript(({ from, gameTime }) => {
    const frames = { on: from === "start", ms: [], at: [], gameTime: [] };
    window.__frames = frames;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      callback(time);
      if (!frames.on) return;
      frames.ms.push(performance.now() - start);
      frames.at.push(start);
      if (gameTime) {
        const stats = window.emberlane && window.emberlane.stats ? window.emberlane.stats() : null;
        frames.gameTime.push(stats && stats.gameTime !== undefined ? stats.gameTime : -1);
      }
    });
  }, { from, gameTime });
}
