// The page around the game: sizes the canvas for the device pixel ratio, forwards
// touches (and the mouse) as the primary pointer, reports safe-area insets, pauses the
// game while the page is hidden, and exposes a small probe for tests:
//   window.emberlane.state()  -> { ready, paused, lane, fire, frame, time, scene, messages, errors }
//   window.emberlane.trace()  -> every trace line kept (all of them in a replay)
//   window.emberlane.stats()  -> the renderer's last frame: draw calls, timings
//   window.emberlane.buttons() -> the pressable buttons, rectangles in viewport units
// URL options: ?seed=N&script=TEXT&dt=S&seconds=S&replay=1 (a reproducible run),
// ?scene=FILE&assets=DIR&start=N (what to run), ?log=1 (the game's log on the console).
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const params = new URLSearchParams(window.location.search);
  const replay = params.get("replay") === "1";
  const keepAll = replay || params.get("trace") === "all";
  const kMaxLines = 4000; // a long session keeps only its latest trace lines

  const pause = document.getElementById("pause");
  const state = { ready: false, paused: false, seed: null, lane: null, fire: null, frame: 0, time: 0, scene: null,
                  messages: [], errors: [], vibrations: [], replayDone: false };
  const lines = [];

  function onTraceLine(line) {
    lines.push(line);
    if (!keepAll && lines.length > kMaxLines) lines.splice(0, lines.length - kMaxLines);
    let r;
    try { r = JSON.parse(line); } catch (e) { return; }
    state.frame = r.frame;
    state.time = r.time;
    if (r.kind === "lane") state.lane = r.lane;
    else if (r.kind === "fire") state.fire = r.value;
    else if (r.kind === "scene") state.scene = r.name;
    else if (r.kind === "message") {
      state.messages.push({ frame: r.frame, class: r.class, type: r.type, sender: r.sender, data: r.data });
      if (state.messages.length > 20) state.messages.shift();
    }
  }

  const args = [];
  for (const [key, flag] of [["seed", "--seed"], ["script", "--script"], ["dt", "--dt"], ["seconds", "--seconds"],
                             ["scene", "--scene"], ["assets", "--assets"], ["start", "--start"]]) {
    if (params.has(key)) args.push(flag, params.get(key));
  }
  if (replay) args.push("--replay");
  if (params.get("log") === "1") args.push("--log");

  let api = null;
  function resize() {
    const dpr = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(rect.width * dpr));
    const h = Math.max(1, Math.round(rect.height * dpr));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    if (api) {
      const s = getComputedStyle(document.getElementById("safe"));
      // The insets that fall on the game's column: the stage may be narrower than the screen.
      const left = Math.max(0, parseFloat(s.paddingLeft) - rect.left);
      const right = Math.max(0, parseFloat(s.paddingRight) - (window.innerWidth - rect.right));
      api.insets(left, parseFloat(s.paddingTop) || 0, right, parseFloat(s.paddingBottom) || 0, rect.width, rect.height);
    }
  }

  // Viewport units: 0..1 across the canvas, y up from the bottom.
  function viewport(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    return [(clientX - rect.left) / rect.width, 1 - (clientY - rect.top) / rect.height];
  }
  let activeTouch = null;
  function touchStart(e) {
    e.preventDefault();
    if (!api || activeTouch !== null) return;
    const t = e.changedTouches[0];
    activeTouch = t.identifier;
    api.down(...viewport(t.clientX, t.clientY));
  }
  function findActive(list) {
    for (const t of list) if (t.identifier === activeTouch) return t;
    return null;
  }
  function touchMove(e) {
    e.preventDefault();
    const t = api && findActive(e.changedTouches);
    if (t) api.move(...viewport(t.clientX, t.clientY));
  }
  function touchEnd(e) {
    e.preventDefault();
    const t = api && findActive(e.changedTouches);
    if (!t) return;
    activeTouch = null;
    api.up(...viewport(t.clientX, t.clientY));
  }
  let mouseDown = false;
  const opts = { passive: false };
  canvas.addEventListener("touchstart", touchStart, opts);
  canvas.addEventListener("touchmove", touchMove, opts);
  canvas.addEventListener("touchend", touchEnd, opts);
  canvas.addEventListener("touchcancel", touchEnd, opts);
  // No pinch zoom, no double-tap zoom, no pull-to-refresh anywhere on the page.
  document.addEventListener("touchmove", (e) => e.preventDefault(), opts);
  document.addEventListener("gesturestart", (e) => e.preventDefault(), opts);
  document.addEventListener("dblclick", (e) => e.preventDefault(), opts);
  canvas.addEventListener("mousedown", (e) => { if (api && e.button === 0) { mouseDown = true; api.down(...viewport(e.clientX, e.clientY)); } });
  window.addEventListener("mousemove", (e) => { if (api && mouseDown) api.move(...viewport(e.clientX, e.clientY)); });
  window.addEventListener("mouseup", (e) => { if (api && mouseDown) { mouseDown = false; api.up(...viewport(e.clientX, e.clientY)); } });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  const keys = { KeyN: 0, Space: 1, Escape: 2, ArrowLeft: 3, ArrowRight: 4, Enter: 5 };
  window.addEventListener("keydown", (e) => { if (api && !e.repeat && e.code in keys) { api.key(keys[e.code]); e.preventDefault(); } });
  document.addEventListener("visibilitychange", () => { if (api) api.hidden(document.hidden ? 1 : 0); });
  window.addEventListener("pagehide", () => { if (api) api.hidden(1); });
  window.addEventListener("resize", resize);
  // The pause screen takes the tap that ends it; the game never sees that tap.
  function resumeFromPause(e) {
    e.preventDefault();
    e.stopPropagation();
    if (api) api.resume();
  }
  pause.addEventListener("touchstart", resumeFromPause, opts);
  pause.addEventListener("mousedown", resumeFromPause);

  window.Module = {
    canvas: canvas,
    arguments: args,
    onTraceLine: onTraceLine,
    onVibrate: (pattern) => state.vibrations.push(pattern),
    onReport: (kind, text) => {
      if (kind === "ready") {
        state.ready = true;
        state.seed = text;
        status.classList.add("gone");
      } else if (kind === "paused") {
        state.paused = true;
        pause.classList.remove("gone");
      } else if (kind === "resumed") {
        state.paused = false;
        state.resumedAt = performance.now();
        pause.classList.add("gone");
      } else if (kind === "replay-done") {
        state.replayDone = true;
      } else if (kind === "error") {
        state.errors.push(text);
        status.textContent = text;
        status.classList.remove("gone");
        console.error(text);
      } else {
        console.log(text);
      }
    },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    preRun: [() => {
      resize();
    }],
    onRuntimeInitialized: () => {
      api = {
        down: Module.cwrap("emberlane_pointer_down", null, ["number", "number"]),
        move: Module.cwrap("emberlane_pointer_move", null, ["number", "number"]),
        up: Module.cwrap("emberlane_pointer_up", null, ["number", "number"]),
        key: Module.cwrap("emberlane_key", null, ["number"]),
        insets: Module.cwrap("emberlane_set_safe_insets", null, ["number", "number", "number", "number", "number", "number"]),
        hidden: Module.cwrap("emberlane_set_hidden", null, ["number"]),
        resume: Module.cwrap("emberlane_resume", null, []),
        stats: Module.cwrap("emberlane_stats", "string", []),
        buttons: Module.cwrap("emberlane_buttons", "string", []),
      };
      resize();
    },
  };

  // The game's script, and the tests' fixture scenes only for a page that asks for them:
  // they travel in a data file of their own, never in the shipped one. The single-file
  // page carries the game inline.
  if (!window.emberlaneSingleFile) {
    const wantsFixtures = [...params.values()].some((v) => v.startsWith("/fixtures"));
    for (const src of wantsFixtures ? ["fixtures.js", "emberlane.js"] : ["emberlane.js"]) {
      const script = document.createElement("script");
      script.src = src;
      script.async = false;
      document.body.appendChild(script);
    }
  }

  window.emberlane = {
    state: () => JSON.parse(JSON.stringify(state)),
    trace: () => lines.slice(),
    stats: () => (api ? JSON.parse(api.stats()) : null),
    buttons: () => (api ? JSON.parse(api.buttons()) : []),
  };
})();
