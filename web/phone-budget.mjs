// A phone's frame budget: the main thread's work in each frame of a level played in the
// page, with the main thread slowed RATE times (default 4) as a mid-range phone's is, at
// 390x844 CSS pixels and device pixel ratio 1, in headless Chromium. A measuring tool,
// not a test: nothing here passes or fails.
//
//   cmake --workflow --preset web && cmake --preset release && cmake --build --preset release
//   node web/phone-budget.mjs [--level N] [--script FILE] [--rate R] [--runs N] [--size WxH]
//                             [--profile FILE] [--breakdown 1] [--calls 1]
//
// What a frame is. The page runs with ?lockstep=1: every display frame runs exactly one
// fixed game step and one draw, as on a phone that keeps up at 60 Hz, however long this
// machine takes to show it. Game time then follows the frames, not the clock; the input
// script goes by game time, so the level plays as it does natively (the script checks
// the page's trace against `emberlane sim` at the same screen size, line for line). The
// run is the whole script (default: the one the autopilot wins level 8 with, from
// `emberlane autoplay`; the native runner is build/release/emberlane or EMBERLANE_BIN),
// from the first frame to the script's length.
//
// What is measured, per frame, from a DevTools trace: every top-level task of the page's
// main thread that began between one animation frame and the next (the game's step and
// draw, the browser's style, paint and commit, timers, garbage collection), as
//   - thread CPU time: what the main thread ran. This is held against the budget. The
//     throttling is Chromium's own (Emulation.setCPUThrottlingRate): on Linux it stops
//     the thread by a signal whose handler spins, so the slowdown is CPU time too;
//   - wall time: the same tasks from start to end, which also holds time the thread
//     was not running: a busy machine's other processes, and waits for the GPU process;
//   - GPU waits: the time inside the command buffer's blocking calls (a finish, a
//     readback, a query answered by the GPU process). Without a GPU, Chromium draws
//     with SwiftShader on these same cores, so the GPU process can be slow; on a phone
//     it draws in parallel, and the main thread waits on it only when the page asks for
//     an answer. The page's own WebGL calls that can ask (getError, getParameter,
//     readPixels, finish, fences, queries, ...) are counted in the page, and any wait
//     stays inside the CPU and wall figures.
// Chromium runs with WebGL and compositing on SwiftShader (no --disable-gpu): with
// software compositing it would read every WebGL frame back to the main thread, a wait a
// phone never has.
//
// Also printed: the game's animation-frame callback timed in the page, the renderer's
// step, gather and submit sampled once a second, a check of the throttling (a fixed loop
// at rate 1 and at RATE) and the load average, since a busy machine only adds time.
// --profile FILE also writes a DevTools CPU profile of the run (FILE.N.cpuprofile for
// run N) and prints the functions with the most time of their own; the sampling slows
// the run, so a profiled run's figures are not the budget's. Build the page with
// -DEMBERLANE_WEB_PROFILE=ON for its functions' names. --breakdown 1 prints what the
// frames over the 95th percentile are made of against all frames: the CPU time per frame
// of each kind of top-level task (by where it was posted from) and of the work inside
// them (the animation frame, style, layout, paint, commit, garbage collection). --calls 1
// counts every WebGL call the page makes after its first frame and prints them per frame
// by name; the counting slows the frames, so such a run's figures are not the budget's.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { autoplayScript, loadAverage, nativeRunner, parseScript, percentile, summary, timeFrameCallbacks }
  from "./frame-timing.mjs";
import { chromiumArgs, launchProfile, site, waitFor } from "./tests/harness.mjs";
import { serve } from "./serve.mjs";

const opts = { level: 8, script: null, rate: 4, runs: 1, size: "390x844", profile: null, breakdown: 0, calls: 0 };
const words = new Set(["script", "size", "profile"]);
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in opts) || process.argv[i + 1] === undefined) {
    console.error(`phone-budget: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  opts[key] = words.has(key) ? process.argv[i + 1] : Number(process.argv[i + 1]);
}
const [width, height] = opts.size.split("x").map(Number);
const script = opts.script ? parseScript(readFileSync(opts.script, "utf8")) : autoplayScript(opts.level);
if (script.seconds === null) {
  console.error("phone-budget: the script has no \"# Replay:\" header giving its --seconds");
  process.exit(2);
}
const steps = Math.round(script.seconds / Number(script.dt));

// The WebGL calls that may wait for the GPU process's answer, counted in the page.
const askingCalls = ["getError", "getParameter", "getIndexedParameter", "readPixels", "finish", "flush",
  "getBufferSubData", "clientWaitSync", "getSyncParameter", "getQueryParameter", "getQuery",
  "checkFramebufferStatus", "getUniformLocation", "getAttribLocation", "getUniform", "getVertexAttrib",
  "getProgramParameter", "getShaderParameter", "getProgramInfoLog", "getShaderInfoLog", "getActiveUniform",
  "getActiveAttrib", "getActiveUniforms", "getUniformBlockIndex", "getFragDataLocation", "getTexParameter",
  "getBufferParameter", "getRenderbufferParameter", "getFramebufferAttachmentParameter", "getInternalformatParameter",
  "getShaderPrecisionFormat", "getSupportedExtensions", "getExtension", "isContextLost"];

// Trace events kept: tasks, animation frames and the command buffer's blocking calls.
const tasks = new Set(["ThreadControllerImpl::RunTask", "RunTask"]);
const isWait = (name) => /WaitFor|::Finish$|ReadPixels|GetError|GetQueryObject|ClientWaitSync/.test(name);
// The work inside tasks that --breakdown reports.
const phases = new Set(["FireAnimationFrame", "ProxyMain::BeginMainFrame", "UpdateLayoutTree", "Layout", "PrePaint",
  "Paint", "Layerize", "UpdateLayer", "Commit", "TimerFire", "FunctionCall", "EventDispatch", "MinorGC", "MajorGC",
  "V8.GC_SCAVENGER", "V8.GC_MC_INCREMENTAL", "V8.GCFinalizeMC", "V8.GCIncrementalMarking", "BlinkGC.AtomicPhase",
  "ThreadState::performIdleLazySweep", "v8.callFunction", "v8.run", "HitTest", "ScheduledAction::execute"]);

function framesFromTrace(events, count) {
  const names = new Map();
  for (const e of events) if (e.ph === "M" && e.name === "thread_name") names.set(`${e.pid}:${e.tid}`, e.args.name);
  const rafs = new Map();
  for (const e of events)
    if (e.name === "FireAnimationFrame" && names.get(`${e.pid}:${e.tid}`) === "CrRendererMain")
      rafs.set(`${e.pid}:${e.tid}`, (rafs.get(`${e.pid}:${e.tid}`) || 0) + 1);
  const main = [...rafs.entries()].sort((a, b) => b[1] - a[1])[0];
  if (!main) throw new Error("the trace has no animation frames on a renderer's main thread");
  const mine = events.filter((e) => `${e.pid}:${e.tid}` === main[0] && e.ph === "X" && typeof e.dur === "number")
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const starts = mine.filter((e) => e.name === "FireAnimationFrame").map((e) => e.ts).slice(0, count + 1);
  // Outermost only: a task or a wait nested in another is already inside its duration.
  const outermost = (list) => {
    const out = [];
    let end = -Infinity;
    for (const t of list) if (t.ts >= end) { out.push(t); end = t.ts + t.dur; }
    return out;
  };
  const top = outermost(mine.filter((e) => tasks.has(e.name)));
  const waits = outermost(mine.filter((e) => isWait(e.name)));
  const n = Math.max(0, starts.length - 1);
  const frames = { cpu: new Float64Array(n), wall: new Float64Array(n), wait: new Float64Array(n), tasks: new Float64Array(n),
                   waits: 0, waitNames: new Map(), parts: Array.from({ length: n }, () => new Map()) };
  const addPart = (f, name, e) => frames.parts[f].set(name, (frames.parts[f].get(name) || 0) +
                                                      (typeof e.tdur === "number" ? e.tdur : e.dur) / 1000);
  const frameOf = (ts) => {
    let lo = 0, hi = n - 1;
    if (n === 0 || ts < starts[0] || ts >= starts[n]) return -1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= ts) lo = mid; else hi = mid - 1;
    }
    return lo;
  };
  for (const t of top) {
    const f = frameOf(t.ts);
    if (f < 0) continue;
    frames.wall[f] += t.dur / 1000;
    ++frames.tasks[f];
    frames.cpu[f] += (typeof t.tdur === "number" ? t.tdur : t.dur) / 1000;
    const from = t.args && (t.args.src_func || (t.args.src && t.args.src.function_name) || t.args.src_file);
    addPart(f, `task ${from || t.name}`, t);
  }
  for (const e of mine) {
    if (!phases.has(e.name)) continue;
    const f = frameOf(e.ts);
    if (f >= 0) addPart(f, e.name, e);
  }
  for (const w of waits) {
    const f = frameOf(w.ts);
    if (f < 0) continue;
    frames.wait[f] += w.dur / 1000;
    ++frames.waits;
    frames.waitNames.set(w.name, (frames.waitNames.get(w.name) || 0) + 1);
  }
  return frames;
}

// The native runner's trace of the same run at the same screen size.
function nativeTrace() {
  const dir = mkdtempSync(join(tmpdir(), "emberlane-budget-"));
  try {
    const file = join(dir, "script.txt");
    writeFileSync(file, script.text);
    const args = ["sim", "--start", String(opts.level), "--seed", script.seed, "--dt", script.dt,
      "--seconds", String(script.seconds), "--memory-settings", "--input", file, "--screen", `${width}x${height}`,
      "--trace", "-"];
    return execFileSync(nativeRunner(), args, { encoding: "utf8", maxBuffer: 1 << 28 }).split("\n").filter(Boolean);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Line for line up to the last frame both reached, without the closing record of the mix
// that only the end of a sim run writes (a live page's run has no end).
function compareTraces(page, native) {
  const record = (line) => { try { return JSON.parse(line); } catch { return {}; } };
  const last = Math.min(record(page[page.length - 1]).frame ?? 0, record(native[native.length - 1]).frame ?? 0);
  const upTo = (lines) => lines.filter((l) => { const r = record(l); return r.frame <= last && r.kind !== "audio"; });
  const a = upTo(page), b = upTo(native);
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `differs at line ${i + 1}: page ${a[i] ?? "(none)"}; sim ${b[i] ?? "(none)"}`;
  return `the same as emberlane sim's, ${a.length} lines to frame ${last}`;
}

// The profile, and its functions with the most samples of their own.
function writeProfile(profile, file) {
  writeFileSync(file, JSON.stringify(profile));
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  for (const id of profile.samples) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url.split("/").pop() || "program"})`;
    self.set(name, (self.get(name) || 0) + 1);
  }
  const total = profile.samples.length;
  console.log(`profile ${file}: ${total} samples; most time of their own:`);
  for (const [name, n] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`  ${(100 * n / total).toFixed(1).padStart(5)} %  ${name}`);
}

// The frames over the 95th percentile against all frames: mean CPU ms per frame of
// each part (top-level tasks by where they were posted from, and the work inside them).
function printBreakdown(f) {
  const sorted = Float64Array.from(f.cpu).sort();
  const p95 = percentile(sorted, 95);
  const slow = [...f.cpu.keys()].filter((i) => f.cpu[i] > p95);
  const mean = (frames, name) => frames.reduce((s, i) => s + (f.parts[i].get(name) || 0), 0) / Math.max(1, frames.length);
  const all = [...f.cpu.keys()];
  const names = new Set();
  for (const p of f.parts) for (const k of p.keys()) names.add(k);
  const rows = [...names].map((n) => [n, mean(slow, n), mean(all, n)]).sort((a, b) => b[1] - a[1]).slice(0, 30);
  console.log(`  breakdown, mean ms per frame: the ${slow.length} frames over p95 (${p95.toFixed(1)} ms) | all frames`);
  for (const [n, a, b] of rows) console.log(`    ${a.toFixed(2).padStart(7)} | ${b.toFixed(2).padStart(6)}  ${n}`);
}

const native = nativeTrace();
const { server, url } = await serve({ root: site, port: 0 });
const browser = await launchProfile({
  viewport: { width, height }, deviceScaleFactor: 1,
  args: chromiumArgs.filter((a) => a !== "--disable-gpu"),
});
console.log(`level ${opts.level}, ${steps} steps of ${script.dt} s (the script's ${script.seconds} s), ` +
            `CPU throttled ${opts.rate}x, ${width}x${height} at device pixel ratio 1, one step a frame`);
try {
  for (let run = 1; run <= opts.runs; ++run) {
    const page = await browser.context.newPage();
    await timeFrameCallbacks(page);
    await page.addInitScript((names) => {
      const asked = new Map();
      window.__asked = asked;
      const proto = WebGL2RenderingContext.prototype;
      for (const name of names) {
        const original = proto[name];
        if (typeof original !== "function") continue;
        proto[name] = function (...args) {
          const frame = window.__frames ? window.__frames.ms.length : 0;
          const seen = asked.get(name) || { calls: 0, first: frame, last: frame };
          ++seen.calls;
          seen.last = frame;
          asked.set(name, seen);
          return original.apply(this, args);
        };
      }
    }, askingCalls);
    if (opts.calls)
      await page.addInitScript(() => {
        const calls = new Map();
        window.__calls = calls;
        const proto = WebGL2RenderingContext.prototype;
        for (const name of Object.getOwnPropertyNames(proto)) {
          const d = Object.getOwnPropertyDescriptor(proto, name);
          if (!d || typeof d.value !== "function" || name === "constructor") continue;
          const original = d.value;
          proto[name] = function (...args) {
            if (window.__frames && window.__frames.ms.length > 0) calls.set(name, (calls.get(name) || 0) + 1);
            return original.apply(this, args);
          };
        }
      });
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: opts.rate });
    const load0 = loadAverage();
    const kept = [];
    cdp.on("Tracing.dataCollected", (d) => {
      for (const e of d.value)
        if (e.ph === "M" || (e.ph === "X" && (tasks.has(e.name) || e.name === "FireAnimationFrame" || isWait(e.name) ||
                                               (opts.breakdown && phases.has(e.name)))))
          kept.push(e);
    });
    const done = new Promise((ok) => cdp.once("Tracing.tracingComplete", ok));
    const categories = "devtools.timeline,toplevel,gpu" + (opts.breakdown ? ",v8,blink,cc,disabled-by-default-devtools.timeline" : "");
    await cdp.send("Tracing.start", { categories, transferMode: "ReportEvents" });
    if (opts.profile) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 250 });
      await cdp.send("Profiler.start");
    }
    const query = `start=${opts.level}&seed=${script.seed}&dt=${script.dt}&lockstep=1&trace=all`;
    const began = Date.now();
    await page.goto(`${url}?${query}#script=${encodeURIComponent(script.body)}`);
    await waitFor(page, () => window.emberlane && (window.emberlane.state().ready || window.emberlane.state().errors.length),
                  null, { what: "the game to start", timeout: 120000 });
    const state = await page.evaluate(() => window.emberlane.state());
    if (!state.ready) throw new Error(`the game did not start: ${state.errors.join("; ")}`);
    // Sampled once a second from here, so that the probe itself costs the frames little.
    const samples = [];
    for (;;) {
      const s = await page.evaluate(() => window.emberlane.stats());
      samples.push(s);
      if (s.frames >= steps) break;
      if (Date.now() - began > 1800000) throw new Error(`only ${s.frames} of ${steps} steps in 30 minutes`);
      await new Promise((ok) => setTimeout(ok, 1000));
    }
    const seconds = (Date.now() - began) / 1000;
    if (opts.profile) writeProfile((await cdp.send("Profiler.stop")).profile, `${opts.profile}.${run}.cpuprofile`);
    await cdp.send("Tracing.end");
    await done;
    const load1 = loadAverage();
    const { callbacks, asked, trace, frames } = await page.evaluate(() => ({
      callbacks: window.__frames.ms, asked: [...window.__asked.entries()], trace: window.emberlane.trace(),
      frames: window.emberlane.stats().frames,
    }));
    // The throttling as the thread felt it: a fixed loop at rate 1 and at RATE.
    const loop = () => page.evaluate(() => {
      let best = Infinity;
      for (let r = 0; r < 3; ++r) {
        const t0 = performance.now();
        let x = 0;
        for (let i = 0; i < 3e6; ++i) x = (x * 31 + i) | 0;
        best = Math.min(best, performance.now() - t0 + (x === 0.5 ? 1 : 0));
      }
      return best;
    });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const plain = await loop();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: opts.rate });
    const slowed = await loop();
    const f = framesFromTrace(kept, Math.min(steps, callbacks.length));
    const mean = (k) => samples.reduce((s, x) => s + (x[k] || 0), 0) / Math.max(1, samples.length);
    console.log(`run ${run} of ${opts.runs}: ${f.cpu.length} frames in ${seconds.toFixed(0)} s, ` +
                `${frames} steps in ${callbacks.length} animation frames; load average ${load0} at the start, ${load1} at the end`);
    console.log(`  main-thread CPU per frame (held against the budget): ${summary(f.cpu)}`);
    console.log(`  main-thread wall per frame:                          ${summary(f.wall)}`);
    console.log(`  the game's animation-frame callback:                 ${summary(callbacks.slice(0, f.cpu.length))}`);
    const perFrame = Float64Array.from(f.tasks).sort();
    console.log(`  top-level tasks per frame: median ${perFrame[perFrame.length >> 1]}, ` +
                `mean ${(perFrame.reduce((s, v) => s + v, 0) / Math.max(1, perFrame.length)).toFixed(1)}`);
    const waited = f.wait.reduce((s, v) => s + v, 0);
    console.log(`  GPU waits on the main thread: ${f.waits} (${waited.toFixed(1)} ms in all)` +
                (f.waits ? `: ${[...f.waitNames].map(([n, c]) => `${n} ${c}`).join(", ")}` : ""));
    const late = asked.filter(([, v]) => v.last > 0);
    console.log(`  WebGL calls that may wait, made by the page after its first frame: ` +
                (late.length ? late.map(([n, v]) => `${n} ${v.calls} (frames ${v.first}-${v.last})`).join(", ") : "none") +
                `; in it or before: ${asked.filter(([, v]) => v.last === 0).reduce((s, [, v]) => s + v.calls, 0)}`);
    console.log(`  sampled each second: step ${mean("stepMs").toFixed(2)} ms, gather ${mean("gatherMs").toFixed(2)} ms, ` +
                `submit ${mean("submitMs").toFixed(2)} ms, ${Math.round(mean("drawCalls"))} draw calls`);
    console.log(`  throttling check: a fixed loop took ${(slowed / plain).toFixed(2)}x as long at rate ${opts.rate} ` +
                `(${plain.toFixed(1)} against ${slowed.toFixed(1)} ms)`);
    console.log(`  trace: ${compareTraces(trace, native)}`);
    const worst = [...f.cpu.keys()].sort((a, b) => f.cpu[b] - f.cpu[a]).slice(0, 5);
    console.log(`  slowest frames (CPU): ${worst.map((i) => `#${i} ${f.cpu[i].toFixed(1)} ms`).join(", ")}; ` +
                `over 8 ms: ${f.cpu.filter((v) => v > 8).length}, over 12 ms: ${f.cpu.filter((v) => v > 12).length}`);
    if (opts.breakdown) printBreakdown(f);
    if (opts.calls) {
      const { calls, counted } = await page.evaluate(() => ({ calls: [...window.__calls], counted: window.__frames.ms.length - 1 }));
      const total = calls.reduce((s, [, c]) => s + c, 0);
      console.log(`  WebGL calls after the first frame: ${(total / counted).toFixed(1)} a frame over ${counted} frames: ` +
                  calls.sort((a, b) => b[1] - a[1]).map(([n, c]) => `${n} ${(c / counted).toFixed(2)}`).join(", "));
    }
    await page.close();
  }
} finally {
  await browser.close();
  await new Promise((ok) => server.close(ok));
}
