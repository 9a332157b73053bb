// A phone's frame budget: the page plays a level (default 8) from the script its
// autopilot wins it with, at the pace a player has it (not a replay's fast strides), in
// headless Chromium at 390x844 CSS pixels, device pixel ratio 1, with the main thread's
// CPU slowed RATE times (default 4) through the DevTools protocol
// (Emulation.setCPUThrottlingRate). It prints the main thread's work per displayed
// frame (median, p95, p99, max) from a DevTools trace (wall time, and the thread's CPU
// time, which leaves out its waits), the game's own part of it (the animation-frame
// callback: the game steps and the renderer's submission), how many game steps each
// displayed frame ran, and the renderer's gather and submit times. A measurement, not a
// test: nothing here passes or fails, and the figures depend on the machine (a busy one
// only adds time; without a GPU, Chromium draws on the CPU too).
//
//   cmake --workflow --preset web && cmake --preset release && cmake --build --preset release
//   node web/phone-budget.mjs [--level N] [--rate R] [--from S] [--seconds S] [--runs N]
//
// The script comes from `build/release/emberlane autoplay` (or EMBERLANE_BIN). Frames are
// measured from game time --from (default 3 s: after the start tap and the level's
// first pools) for --seconds of game time (default 30).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repo, site, launchProfile, waitFor } from "./tests/harness.mjs";
import { serve } from "./serve.mjs";

const opts = { level: 8, rate: 4, from: 3, seconds: 30, runs: 1 };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in opts) || process.argv[i + 1] === undefined) {
    console.error(`phone-budget: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  opts[key] = Number(process.argv[i + 1]);
}

// The autopilot's winning script and the run's settings, from the native runner.
const bin = process.env.EMBERLANE_BIN || join(repo, "build/release/emberlane");
const dir = mkdtempSync(join(tmpdir(), "emberlane-budget-"));
const scriptFile = join(dir, "script.txt");
execFileSync(bin, ["autoplay", "--level", String(opts.level), "--script", scriptFile], { stdio: "ignore" });
const script = readFileSync(scriptFile, "utf8");
rmSync(dir, { recursive: true, force: true });
const replayLine = script.split("\n").find((l) => l.startsWith("# Replay:")) || "";
const flag = (name) => (replayLine.match(new RegExp(`--${name} (\\S+)`)) || [])[1];
const seed = flag("seed") || "1", dt = flag("dt") || "0.02";
const runSeconds = Number(flag("seconds") || 60);
if (opts.from + opts.seconds > runSeconds) opts.seconds = Math.max(1, runSeconds - opts.from);
const body = script.split("\n").filter((l) => l.trim() && !l.startsWith("#")).join("\n");

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const summary = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(1);
  return `median ${f(pct(s, 50))}, p95 ${f(pct(s, 95))}, p99 ${f(pct(s, 99))}, max ${f(s[s.length - 1])} ms`;
};

// Per displayed frame, the main thread's work: the top-level tasks of the page's main
// thread, each counted in the frame (the span between two animation-frame callbacks)
// it began in.
function framesFromTrace(events, fromUs, toUs) {
  const mains = new Map(); // "pid:tid" of every renderer main thread
  for (const e of events)
    if (e.ph === "M" && e.name === "thread_name" && e.args && e.args.name === "CrRendererMain") mains.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) {
    const k = `${e.pid}:${e.tid}`;
    if (mains.has(k) && e.name === "FireAnimationFrame") mains.set(k, mains.get(k) + 1);
  }
  const main = [...mains.entries()].sort((a, b) => b[1] - a[1])[0];
  if (!main || main[1] === 0) throw new Error("the trace has no animation frames on a renderer's main thread");
  const [pid, tid] = main[0].split(":").map(Number);
  const mine = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === "X" && typeof e.dur === "number");
  const starts = mine.filter((e) => e.name === "FireAnimationFrame" && e.ts >= fromUs && e.ts <= toUs).map((e) => e.ts).sort((a, b) => a - b);
  const tasks = mine.filter((e) => e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask").sort((a, b) => a.ts - b.ts);
  // Top-level only: a task nested in another is already inside its duration.
  const top = [];
  let end = -Infinity;
  for (const t of tasks) if (t.ts >= end) { top.push(t); end = t.ts + t.dur; }
  const work = new Array(Math.max(0, starts.length - 1)).fill(0);
  const cpu = new Array(work.length).fill(0);
  let j = 0;
  for (const t of top) {
    while (j < starts.length - 1 && t.ts >= starts[j + 1]) ++j;
    if (j < work.length && t.ts >= starts[j]) {
      work[j] += t.dur / 1000;
      cpu[j] += (typeof t.tdur === "number" ? t.tdur : t.dur) / 1000;
    }
  }
  // The frame a task began in carries all of it: a long task is one long frame.
  return { work, cpu };
}

const { server, url } = await serve({ root: site, port: 0 });
const browser = await launchProfile({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1 });
const load0 = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
try {
  for (let run = 1; run <= opts.runs; ++run) {
    const page = await browser.context.newPage();
    // The game's own part of each frame: the animation-frame callbacks, timed in the page.
    await page.addInitScript(() => {
      const raf = window.requestAnimationFrame.bind(window);
      window.__callbackMs = [];
      window.__steps = [];
      window.__measuring = false;
      const steps = () => (window.emberlane && window.emberlane.stats() || {}).frames || 0;
      window.requestAnimationFrame = (cb) => raf((t) => {
        const t0 = performance.now();
        cb(t);
        if (!window.__measuring) return;
        window.__callbackMs.push(performance.now() - t0);
        window.__steps.push(steps());
      });
    });
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: opts.rate });
    const query = `start=${opts.level}&seed=${seed}&dt=${dt}&seconds=${runSeconds}`;
    await page.goto(`${url}?${query}#script=${encodeURIComponent(body)}`);
    await waitFor(page, () => window.emberlane && (window.emberlane.state().ready || window.emberlane.state().errors.length),
                  null, { what: "the game to start", timeout: 120000 });
    const state = await page.evaluate(() => window.emberlane.state());
    if (!state.ready) throw new Error(`the game did not start: ${state.errors.join("; ")}`);
    const gameTime = () => page.evaluate(() => (window.emberlane.stats() || {}).gameTime || 0);
    await waitFor(page, (t) => ((window.emberlane.stats() || {}).gameTime || 0) >= t, opts.from,
                  { what: `game time ${opts.from} s`, timeout: 600000 });

    const events = [];
    cdp.on("Tracing.dataCollected", (d) => events.push(...d.value));
    const done = new Promise((ok) => cdp.once("Tracing.tracingComplete", ok));
    await cdp.send("Tracing.start", { categories: "devtools.timeline,toplevel", transferMode: "ReportEvents" });
    const samples = [];
    const watch = setInterval(async () => {
      try { samples.push(await page.evaluate(() => window.emberlane.stats())); } catch { /* closing */ }
    }, 250);
    await page.evaluate(() => { window.__measuring = true; window.__callbackMs = []; });
    const startedAt = await gameTime();
    const clock0 = await page.evaluate(() => performance.now());
    await waitFor(page, (t) => ((window.emberlane.stats() || {}).gameTime || 0) >= t, startedAt + opts.seconds,
                  { what: `${opts.seconds} s of game time`, timeout: 1200000 });
    const clock1 = await page.evaluate(() => performance.now());
    await page.evaluate(() => { window.__measuring = false; });
    const endedAt = await gameTime();
    clearInterval(watch);
    const callbacks = await page.evaluate(() => window.__callbackMs);
    // Game steps per displayed frame: a page that falls behind steps several times in
    // one frame to catch up, and its frames are then that much longer.
    const stepCounts = await page.evaluate(() => window.__steps.slice(1).map((v, i) => v - window.__steps[i]));
    await cdp.send("Tracing.end");
    await done;
    // The trace's clock is the page's monotonic clock in microseconds; frames are taken
    // between the first and the last animation frame seen while measuring.
    const marks = events.filter((e) => e.name === "FireAnimationFrame" && e.ph === "X").map((e) => e.ts);
    const { work, cpu } = framesFromTrace(events, Math.min(...marks), Math.max(...marks));
    const errors = (await page.evaluate(() => window.emberlane.state().errors)) || [];
    const last = samples.filter(Boolean).slice(-20);
    const mean = (k) => last.reduce((s, x) => s + (x[k] || 0), 0) / Math.max(1, last.length);
    const wall = (clock1 - clock0) / 1000;
    console.log(`level ${opts.level}, CPU throttled ${opts.rate}x, 390x844 at device pixel ratio 1, run ${run} of ${opts.runs}: ` +
                `game time ${startedAt.toFixed(1)}-${endedAt.toFixed(1)} s in ${wall.toFixed(1)} s of page time ` +
                `(${((endedAt - startedAt) / wall).toFixed(2)}x real time), ${work.length} displayed frames`);
    console.log(`  main-thread work per frame (DevTools trace): ${summary(work)}`);
    // The same tasks' thread CPU time: what the thread ran, without the time it waited
    // (for the GPU process, or for a core on a busy machine).
    console.log(`  main-thread CPU time per frame:              ${summary(cpu)}`);
    console.log(`  the game's animation-frame callback:          ${summary(callbacks)}`);
    const sortedSteps = [...stepCounts].sort((a, b) => a - b);
    console.log(`  game steps per displayed frame: median ${pct(sortedSteps, 50)}, p95 ${pct(sortedSteps, 95)}, ` +
                `max ${sortedSteps[sortedSteps.length - 1]} (a page that keeps up steps 0 or 1 times a frame)`);
    console.log(`  renderer, sampled: gather ${mean("gatherMs").toFixed(2)} ms, submit ${mean("submitMs").toFixed(2)} ms, ` +
                `${Math.round(mean("drawCalls"))} draw calls`);
    if (errors.length) console.log(`  page errors: ${errors.join("; ")}`);
    await page.close();
  }
} finally {
  await browser.close();
  await new Promise((ok) => server.close(ok));
  console.log(`load average at the start: ${load0}; at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
}
