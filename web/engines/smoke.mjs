// The page in the other browser engines from Debian's packages, not only Chromium:
// Firefox ESR through its own WebDriver BiDi endpoint and WebKitGTK (the engine of
// every iPhone browser) through WebKitWebDriver. In each: the page loads and starts,
// a choice stored in the settings panel survives a reload, a touch swipe (where the
// driver can send touch) and the arrow keys change lane, nothing reaches the console
// as an error, and a replay of a seed and input script gives the same trace as
// `emberlane sim` (which the Chromium suite holds to Chromium's trace).
//
//   xvfb-run -a node --experimental-websocket web/engines/smoke.mjs [firefox|webkit ...]
//
// Prints a line per engine and check; exits non-zero when one failed. An engine whose
// browser or driver is not installed fails too: CI installs both through setup.sh.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const repo = resolve(fileURLToPath(new URL(".", import.meta.url)), "..", "..");
const site = process.env.EMBERLANE_SITE || join(repo, "build", "web", "site");
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Errors and console errors from the page's first line on, kept where the test can
// read them whatever the driver can report: the server puts this first in <head>.
const capture = `<script>(() => {
  const seen = window.__consoleErrors = [];
  const error = console.error.bind(console);
  console.error = (...a) => { seen.push(a.map(String).join(" ")); error(...a); };
  addEventListener("error", (e) => seen.push("error: " + (e.message || e.type)));
  addEventListener("unhandledrejection", (e) => seen.push("unhandled rejection: " + String(e.reason)));
  // Which kinds of input events the driver's actions became.
  const kinds = window.__inputKinds = {};
  for (const t of ["touchstart", "touchmove", "mousedown", "mousemove", "keydown"])
    addEventListener(t, () => { kinds[t] = (kinds[t] || 0) + 1; }, true);
})();</script>`;

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".json": "application/json", ".png": "image/png",
                ".ico": "image/x-icon", ".webmanifest": "application/manifest+json" };

function serveSite() {
  const base = resolve(site);
  const server = createServer((req, res) => {
    let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(base, path));
    let ok = file.startsWith(base + sep);
    try { ok = ok && statSync(file).isFile(); } catch { ok = false; }
    if (!ok) return res.writeHead(404).end();
    let body = readFileSync(file);
    if (path === "/index.html") body = Buffer.from(body.toString("utf8").replace("<head>", "<head>" + capture));
    res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream", "cache-control": "no-cache" });
    res.end(body);
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

function freePort() {
  return new Promise((ok) => {
    const s = createServer().listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => ok(p)); });
  });
}

// The W3C input actions both protocols take: a finger's tap and swipe, given a function
// that performs one touch pointer's steps, and a key press.
function touchGestures(finger) {
  const at = (x, y) => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y) });
  return {
    tap: (x, y) => finger([at(x, y), { type: "pointerDown", button: 0 }, { type: "pause", duration: 60 },
                           { type: "pointerUp", button: 0 }]),
    swipe: (x0, y0, x1, y1) => finger([at(x0, y0), { type: "pointerDown", button: 0 }, { ...at(x1, y1), duration: 160 },
                                       { type: "pointerUp", button: 0 }]),
  };
}
function keyPress(k) {
  const value = { ArrowLeft: "\uE012", ArrowRight: "\uE014" }[k];
  return { type: "key", id: "keys", actions: [{ type: "keyDown", value }, { type: "pause", duration: 60 }, { type: "keyUp", value }] };
}

// ---- Firefox ESR: WebDriver BiDi, spoken by the browser itself (no separate driver).
async function firefox() {
  const binary = ["/usr/bin/firefox-esr", "/usr/bin/firefox"].find(existsSync);
  if (!binary) throw new Error("no Firefox ESR (Debian package firefox-esr)");
  const profile = mkdtempSync(join(tmpdir(), "emberlane-firefox-"));
  // A quiet profile: no first-run pages, no updates, WebGL on the software rasteriser.
  writeFileSync(join(profile, "user.js"), [
    ["browser.shell.checkDefaultBrowser", false], ["browser.startup.homepage_override.mstone", "ignore"],
    ["datareporting.policy.dataSubmissionEnabled", false], ["browser.aboutwelcome.enabled", false],
    ["app.update.disabledForTesting", true], ["webgl.force-enabled", true], ["media.autoplay.default", 0],
    ["remote.prefs.recommended", true],
  ].map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`).join("\n") + "\n");
  const port = await freePort();
  const child = spawn(binary, ["--remote-debugging-port", String(port), "--profile", profile, "--no-remote", "about:blank"],
                      { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  const listening = new Promise((ok, fail) => {
    child.stderr.on("data", (d) => { log += d; if (/WebDriver BiDi listening on (ws:\S+)/.test(log)) ok(RegExp.$1); });
    child.once("exit", (code) => fail(new Error(`Firefox ended (${code}): ${log.slice(-400)}`)));
    setTimeout(() => fail(new Error(`Firefox opened no BiDi endpoint: ${log.slice(-400)}`)), 30000);
  });
  const endpoint = await listening;
  const ws = new WebSocket(endpoint.replace(/\/?$/, "") + "/session");
  await new Promise((ok, fail) => { ws.onopen = ok; ws.onerror = () => fail(new Error("cannot reach Firefox's BiDi endpoint")); });
  let next = 1;
  const waiting = new Map();
  const consoleErrors = [];
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && waiting.has(msg.id)) {
      const { ok, fail } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.type === "error") fail(new Error(`${msg.error}: ${msg.message}`));
      else ok(msg.result);
    } else if (msg.method === "log.entryAdded" && msg.params.level === "error") {
      consoleErrors.push(msg.params.text);
    }
  };
  const send = (method, params = {}) => new Promise((ok, fail) => {
    const id = next++;
    waiting.set(id, { ok, fail });
    ws.send(JSON.stringify({ id, method, params }));
  });
  await send("session.new", { capabilities: {} });
  await send("session.subscribe", { events: ["log.entryAdded"] });
  const tree = await send("browsingContext.getTree", {});
  const context = tree.contexts[0].context;
  await send("browsingContext.setViewport", { context, viewport: { width: 390, height: 844 } }).catch(() => {});
  const finger = (steps) => send("input.performActions", { context, actions: [
    { type: "pointer", id: "finger", parameters: { pointerType: "touch" }, actions: steps }] })
    .then(() => send("input.releaseActions", { context }));
  return {
    name: "Firefox ESR",
    async goto(url) { await send("browsingContext.navigate", { context, url, wait: "complete" }); },
    async reload() { await send("browsingContext.reload", { context, wait: "complete" }); },
    async eval(expression) {
      const r = await send("script.evaluate", { expression: `JSON.stringify(${expression})`, target: { context },
                                                awaitPromise: true });
      if (r.type !== "success") throw new Error(`script failed: ${JSON.stringify(r.exceptionDetails)}`);
      return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
    },
    async key(k) {
      await send("input.performActions", { context, actions: [keyPress(k)] });
      await send("input.releaseActions", { context });
    },
    touch: touchGestures(finger),
    consoleErrors: () => consoleErrors.slice(),
    async close() {
      try { await send("session.end", {}); } catch {}
      ws.close();
      child.kill();
      await new Promise((ok) => { if (child.exitCode !== null) ok(); else child.once("exit", ok); });
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ---- WebKitGTK: WebKitWebDriver (W3C WebDriver) driving its MiniBrowser.
async function webkit() {
  const driver = ["/usr/bin/WebKitWebDriver"].find(existsSync);
  if (!driver) throw new Error("no WebKitWebDriver (Debian package webkit2gtk-driver)");
  const browser = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser",
                   "/usr/libexec/webkit2gtk-4.1/MiniBrowser"].find(existsSync);
  if (!browser) throw new Error("no MiniBrowser for WebKitWebDriver to drive");
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, { method, headers: { "content-type": "application/json" },
                                         body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`${j.value.error}: ${j.value.message}`);
    return j.value;
  };
  for (let i = 0; ; ++i) {
    try { await call("GET", "/status"); break; } catch (e) {
      if (i > 100) throw new Error(`WebKitWebDriver did not answer: ${log.slice(-400)}`);
      await sleep(100);
    }
  }
  const session = await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary: browser, args: ["--automation", "--geometry=390x844"] } } } });
  const s = `/session/${session.sessionId}`;
  const actions = async (list) => {
    await call("POST", `${s}/actions`, { actions: list });
    await call("DELETE", `${s}/actions`);
  };
  const finger = (steps) => actions([{ type: "pointer", id: "finger", parameters: { pointerType: "touch" }, actions: steps }]);
  return {
    name: "WebKitGTK",
    async goto(url) { await call("POST", `${s}/url`, { url }); },
    async reload() { await call("POST", `${s}/refresh`, {}); },
    async eval(expression) {
      const v = await call("POST", `${s}/execute/sync`, { script: `return JSON.stringify(${expression});`, args: [] });
      return v === undefined || v === null ? v : JSON.parse(v);
    },
    async key(k) { await actions([keyPress(k)]); },
    touch: touchGestures(finger),
    // The driver has no console log: what the page's own capture kept is all there is.
    consoleErrors: () => [],
    async close() {
      try { await call("DELETE", s); } catch {}
      child.kill();
      await new Promise((ok) => { if (child.exitCode !== null) ok(); else child.once("exit", ok); });
    },
  };
}

// ---- The checks, the same for every engine.
async function until(b, expression, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    let v;
    try { v = await b.eval(expression); } catch { v = undefined; }
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The page position of the middle of the first button whose operation and path match.
async function buttonAt(b, operation, part = "") {
  const pick = `(window.emberlane.buttons().find((x) => x.operation === ${JSON.stringify(operation)} &&
      x.path.includes(${JSON.stringify(part)}) && x.x1 > 0 && x.x0 < 1 && x.y1 > 0 && x.y0 < 1) || null)`;
  const button = await until(b, pick, `the ${operation} button`);
  return toPage(b, (Math.max(0, button.x0) + Math.min(1, button.x1)) / 2, (Math.max(0, button.y0) + Math.min(1, button.y1)) / 2);
}
async function toPage(b, vx, vy) {
  const r = await b.eval(`(() => { const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height }; })()`);
  return [r.x + vx * r.w, r.y + (1 - vy) * r.h];
}

const ready = `window.emberlane && window.emberlane.state().ready && (window.emberlane.stats() || {}).frames > 5`;
const script = ["# engine smoke test", "0.8 tap 0.5 0.5", "1.6 tap 0.5 0.3", "2.5 swipe right", "3.4 swipe left",
                "4.1 swipe left", "5.0 swipe right 0.3 0.15"].join("\n");

function nativeTrace(seed, seconds) {
  const bin = [process.env.EMBERLANE_BIN, join(repo, "build", "debug", "emberlane")].find((p) => p && existsSync(p));
  if (!bin) throw new Error("no native emberlane binary (build the debug preset or set EMBERLANE_BIN)");
  const dir = mkdtempSync(join(tmpdir(), "emberlane-engines-"));
  try {
    writeFileSync(join(dir, "script.txt"), script + "\n");
    execFileSync(bin, ["sim", "--seed", String(seed), "--seconds", String(seconds), "--input", join(dir, "script.txt"),
                       "--trace", join(dir, "native.jsonl"), "--memory-settings", "--assets", join(repo, "assets")],
                 { stdio: ["ignore", "ignore", "pipe"] });
    return readFileSync(join(dir, "native.jsonl"), "utf8").split("\n").filter((l) => l.length);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function laneChange(b, act) {
  const before = await b.eval("window.emberlane.state().lane");
  await act();
  await until(b, `window.emberlane.state().lane !== null && window.emberlane.state().lane !== ${JSON.stringify(before)}`,
              "the lane to change", 20000);
  const after = await b.eval("window.emberlane.state().lane");
  return { from: before === null ? 1 : before, to: after };
}

async function smoke(b, url, native, report) {
  const check = async (what, body) => {
    try {
      const note = await body();
      report(true, what, note);
    } catch (e) {
      report(false, what, e.message);
    }
  };
  await check("the page loads and the game starts", async () => {
    await b.goto(url);
    await until(b, `${ready} || (window.emberlane && window.emberlane.state().errors.length)`, "the game", 60000);
    const st = await b.eval("window.emberlane.state()");
    if (!st.ready) throw new Error(`did not start: ${st.errors.join("; ")}`);
  });
  await check("a settings choice survives a reload", async () => {
    await b.eval("(localStorage.clear(), true)");
    await b.reload();
    await until(b, ready, "the game after clearing storage", 60000);
    await b.touch.tap(...await buttonAt(b, "Open"));
    await b.touch.tap(...await buttonAt(b, "Toggle", "Vibration"));
    await until(b, `localStorage.getItem("emberlane:Vibration") === "0"`, "Vibration stored off", 10000);
    await b.reload();
    await until(b, ready, "the game after the reload", 60000);
    const v = await b.eval(`localStorage.getItem("emberlane:Vibration")`);
    if (v !== "0") throw new Error(`after the reload Vibration is ${v}`);
    // Back to the title: the next check starts the run from there.
    await b.reload();
    await until(b, ready, "the game after the reload", 60000);
  });
  await check("a tap starts the run and a touch swipe changes lane", async () => {
    await b.touch.tap(...await buttonAt(b, "StartGame"));
    await until(b, `window.emberlane.state().messages.some((m) => m.type === "START_GAME")`, "the run to start", 15000);
    const [x, y] = await toPage(b, 0.5, 0.35);
    const [x1] = await toPage(b, 0.75, 0.35);
    await b.eval("(Object.keys(window.__inputKinds).forEach((k) => delete window.__inputKinds[k]), true)");
    const right = await laneChange(b, () => b.touch.swipe(x, y, x1, y));
    if (right.to !== right.from + 1) throw new Error(`swipe right: lane ${right.from} to ${right.to}`);
    const kinds = await b.eval("window.__inputKinds");
    // Where a driver turns a touch pointer into mouse events, the swipe still counts, and
    // the line says the touch path itself was not reached.
    if (!kinds.touchstart) return `the driver sent ${JSON.stringify(kinds)}: no touch events`;
    return `touch events: ${kinds.touchstart} start, ${kinds.touchmove || 0} moves`;
  });
  await check("the arrow keys change lane", async () => {
    await b.eval("(Object.keys(window.__inputKinds).forEach((k) => delete window.__inputKinds[k]), true)");
    const left = await laneChange(b, () => b.key("ArrowLeft")).catch(async (e) => {
      const st = await b.eval(`(() => { const s = window.emberlane.state();
        return { lane: s.lane, paused: s.paused, last: s.messages.slice(-3).map((m) => m.type), keys: window.__inputKinds,
                 focus: document.activeElement && document.activeElement.tagName, visible: document.visibilityState }; })()`);
      throw new Error(`${e.message}: ${JSON.stringify(st)}`);
    });
    if (left.to !== left.from - 1) throw new Error(`ArrowLeft: lane ${left.from} to ${left.to}`);
    const right = await laneChange(b, () => b.key("ArrowRight"));
    if (right.to !== right.from + 1) throw new Error(`ArrowRight: lane ${right.from} to ${right.to}`);
  });
  await check("a replay gives the trace emberlane sim gives", async () => {
    const q = new URLSearchParams({ replay: "1", seed: "7", seconds: "8", script });
    await b.goto(url + "?" + q);
    await until(b, "window.emberlane && (window.emberlane.state().replayDone || window.emberlane.state().errors.length)",
                "the replay to finish", 120000);
    const st = await b.eval("window.emberlane.state()");
    if (st.errors.length) throw new Error(`the page reported: ${st.errors.join("; ")}`);
    const trace = await b.eval("window.emberlane.trace()");
    for (let i = 0; i < Math.max(trace.length, native.length); ++i)
      if (trace[i] !== native[i]) throw new Error(`line ${i + 1} differs:\n      native:  ${native[i]}\n      page:    ${trace[i]}`);
    return `${trace.length} lines`;
  });
  await check("no console error", async () => {
    const errors = [...(await b.eval("window.__consoleErrors || []")), ...b.consoleErrors()];
    if (errors.length) throw new Error(errors.slice(0, 5).join(" | "));
  });
}

const engines = { firefox, webkit };
const wanted = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(engines);
if (!existsSync(join(site, "index.html"))) {
  console.error(`no ${join(site, "index.html")}: build the web preset first`);
  process.exit(2);
}
const native = nativeTrace(7, 8);
const { server, url } = await serveSite();
let failed = 0;
for (const name of wanted) {
  let b;
  try {
    b = await engines[name]();
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${name}: cannot start: ${e.message}`);
    continue;
  }
  await smoke(b, url, native, (ok, what, note) => {
    if (!ok) ++failed;
    console.log(`${ok ? "ok  " : "FAIL"}  ${b.name}: ${what}${note ? (ok ? ` (${note})` : `\n      ${note}`) : ""}`);
  });
  await b.close();
}
server.close();
console.log(failed ? `${failed} failed` : "all passed");
process.exit(failed ? 1 : 0);
