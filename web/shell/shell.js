// The page around the game: sizes the canvas for the device pixel ratio, forwards
// touches (and the mouse) as the primary pointer, reports safe-area insets, pauses the
// game while the page is hidden, registers the service worker that keeps the game for
// offline play, and exposes a small probe for tests:
//   window.emberlane.state()  -> { ready, paused, lane, fire, frame, time, scene, messages, errors }
//   window.emberlane.trace()  -> every trace line kept (all of them in a replay)
//   window.emberlane.stats()  -> the renderer's last frame: draw calls, timings
//   window.emberlane.buttons() -> the pressable buttons, rectangles in viewport units
//   window.emberlane.replay()  -> the run so far as a replay's text ("" in a replay)
//   window.emberlane.bugReport() -> the bug report the pause screen downloads
//   window.emberlane.audio()   -> "none" before the first touch or key, then the Web Audio
//                                 state: "running", or "suspended" while the page is hidden
// URL options, in the query or the fragment (the fragment never reaches a server, and a
// long script or replay fits there): ?seed=N&script=TEXT&dt=S&seconds=S&replay=1 (a
// reproducible run), #replay=TEXT (watch a recorded run; &from=N starts watching at
// frame N, &fast=1 plays it as fast as the page can), #open=1 (open a replay, bug report
// or script file), ?scene=FILE&assets=DIR&start=N (what to run), ?log=1 (the game's log
// on the console), ?sound=0|1&music=0|1 (the player's switches; the M key toggles both),
// ?watch=PATH[:what,...] (trace records of a named object, as `emberlane sim --watch`;
// repeatable), ?lockstep=1 (measuring: one game step every display frame, however late).
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const params = new URLSearchParams(window.location.search);
  for (const [key, value] of new URLSearchParams(window.location.hash.slice(1))) params.append(key, value);
  const replay = params.getAll("replay").includes("1");
  const replayData = params.getAll("replay").find((v) => v !== "1") || null;
  const fast = params.get("fast") === "1";
  const watching = replayData !== null && !fast;
  const keepAll = replay || replayData !== null || params.get("trace") === "all";
  const kMaxLines = 4000; // a long session keeps only its latest trace lines

  const pause = document.getElementById("pause");
  const notice = document.getElementById("notice");
  const state = { ready: false, paused: false, seed: null, lane: null, fire: null, frame: 0, time: 0, scene: null,
                  sceneFrame: 0, messages: [], errors: [], vibrations: [], replayDone: false, watching,
                  finishing: false, sharedLink: null, note: null, runStarted: false };
  const lines = [];
  let finishShown = false; // the level's finishing screen has been shown since it loaded

  function onTraceLine(line) {
    lines.push(line);
    if (!keepAll && lines.length > kMaxLines) lines.splice(0, lines.length - kMaxLines);
    let r;
    try { r = JSON.parse(line); } catch (e) { return; }
    state.frame = r.frame;
    state.time = r.time;
    if (r.kind === "lane") state.lane = r.lane;
    else if (r.kind === "fire") state.fire = r.value;
    else if (r.kind === "scene") { state.scene = r.name; state.sceneFrame = r.frame; finishShown = false; }
    else if (r.kind === "message") {
      if (r.type === "FINISH_SCREEN_SHOW") finishShown = true;
      if (r.type === "START_GAME") state.runStarted = true;
      state.messages.push({ frame: r.frame, class: r.class, type: r.type, sender: r.sender, data: r.data });
      if (state.messages.length > 20) state.messages.shift();
    }
  }

  const args = [];
  for (const [key, flag] of [["seed", "--seed"], ["script", "--script"], ["dt", "--dt"], ["seconds", "--seconds"],
                             ["scene", "--scene"], ["assets", "--assets"], ["start", "--start"],
                             ["from", "--from"], ["speed", "--speed"],
                             ["sound", "--sound"], ["music", "--music"]]) {
    if (params.has(key)) args.push(flag, params.get(key));
  }
  for (const watch of params.getAll("watch")) args.push("--watch", watch);
  if (replayData !== null) args.push("--replay-data", replayData);
  if (replay || fast) args.push("--replay");
  if (params.get("log") === "1") args.push("--log");
  if (params.get("lockstep") === "1") args.push("--lockstep");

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
  window.addEventListener("keydown", (e) => {
    if (!api || e.repeat) return;
    if (e.code === "KeyM") { api.toggleSound(); e.preventDefault(); }
    else if (e.code in keys) { api.key(keys[e.code]); e.preventDefault(); }
  });
  // Browsers let a page start its audio only inside a touch, click or key handler.
  for (const type of ["touchstart", "mousedown", "keydown"])
    window.addEventListener(type, () => { if (api) api.audioStart(); }, { capture: true, passive: true });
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

  function showNote(text) {
    const note = document.getElementById("note");
    state.note = text;
    note.textContent = text;
    note.classList.toggle("gone", !text);
  }
  // A button of our own takes its tap: the game under it never sees it.
  function onTap(id, fn) {
    const el = document.getElementById(id);
    const run = (e) => { e.preventDefault(); e.stopPropagation(); fn(); };
    el.addEventListener("touchstart", (e) => e.stopPropagation(), opts);
    el.addEventListener("mousedown", (e) => e.stopPropagation());
    el.addEventListener("click", run);
  }
  const here = () => window.location.origin + window.location.pathname;
  // A run of a scene file opened by name keeps the name in its links, and Exit goes back
  // to it: the page then loads the data that holds it. The replay decides what runs.
  const opened = new URLSearchParams(["scene", "assets"].filter((k) => params.has(k)).map((k) => [k, params.get(k)]))
    .toString();

  // The run so far as a link that plays it from the level's start. Whatever the game
  // wrote is kept first: the page reloads to play it.
  function replayLink() {
    const text = api ? api.replay() : "";
    if (!text) return null;
    return `${here()}#replay=${text}` + (state.sceneFrame ? `&from=${state.sceneFrame}` : "") +
           (opened ? `&${opened}` : "");
  }
  function playLink(link) {
    if (api) api.hidden(1);
    const sameDocument = link.includes("#") && link.split("#")[0] === window.location.href.split("#")[0];
    window.location.assign(link);
    // A new fragment alone does not load the page again.
    if (sameDocument) window.location.reload();
  }
  onTap("watch", () => {
    const link = replayLink();
    if (link) playLink(link);
    else showNote("This run is too long to replay");
  });
  onTap("share", async () => {
    const link = replayLink();
    if (!link) { showNote("This run is too long to replay"); return; }
    state.sharedLink = link;
    if (navigator.share) {
      try { await navigator.share({ title: "Emberlane", text: "Watch my run", url: link }); } catch (e) { /* closed */ }
      return;
    }
    try {
      await navigator.clipboard.writeText(link);
      showNote("Link copied");
    } catch (e) {
      window.prompt("Copy this link", link);
    }
  });
  let speed = 1;
  onTap("speed", () => {
    speed = speed === 1 ? 2 : 1;
    if (api) api.speed(speed);
    document.getElementById("speed").textContent = speed === 1 ? "2×" : "1×";
  });
  onTap("exit", () => playLink(here() + (opened ? `?${opened}` : "")));
  // A bug report: this run's replay up to now, the build and the log, as one file that
  // `emberlane sim --replay` plays to this moment.
  function downloadReport() {
    const text = api ? api.bugReport() : "";
    if (!text) { showNote("This run is too long to report"); return; }
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    a.download = `emberlane-bug-report-${state.frame}.txt`;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  onTap("report", downloadReport);
  onTap("bugreport", downloadReport);
  if (watching) document.getElementById("replaybar").classList.remove("gone");

  // The finishing screen (won or lost) offers its run again: shown once the game has
  // shown it, while its own Next or Retry button is there.
  function watchFinish() {
    if (!api || replay || replayData !== null) return;
    // Neither screen can be up while the run plays on, and the look-up walks the whole
    // scene: it waits for the finishing screen or a pause.
    const ops = finishShown || state.paused ? JSON.parse(api.buttons()).map((b) => b.operation) : [];
    state.finishing = finishShown && (ops.includes("TransferToNextlevel") || ops.includes("Restart"));
    document.getElementById("finishbar").classList.toggle("gone", !state.finishing);
    // The game's pause screen is up while its Resume button is.
    state.pausedInGame = ops.includes("Resume");
    document.getElementById("pausebar").classList.toggle("gone", !state.pausedInGame);
  }
  setInterval(watchFinish, 250);

  // A replay, bug report or input script from a file: dropped on the page, or picked
  // after opening it with #open=1. A script's header says how to replay it.
  function openText(text) {
    const report = text.match(/^replay: ([A-Za-z0-9_-]+)\s*$/m);
    const bare = text.trim();
    if (report || /^[A-Za-z0-9_-]+$/.test(bare)) {
      playLink(`${here()}#replay=${report ? report[1] : bare}`);
      return;
    }
    const q = new URLSearchParams({ replay: "1", script: text });
    const header = text.match(/^# Replay: .*$/m);
    if (header) {
      const words = header[0].split(/\s+/);
      for (const [flag, key] of [["--start", "start"], ["--seed", "seed"], ["--dt", "dt"], ["--seconds", "seconds"]]) {
        const i = words.indexOf(flag);
        if (i >= 0 && i + 1 < words.length) q.set(key, words[i + 1]);
      }
    }
    playLink(`${here()}#${q}`);
  }
  function openFile(file) {
    if (file) file.text().then(openText);
  }
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });
  if (params.get("open") === "1") {
    const input = document.createElement("input");
    input.type = "file";
    input.id = "openfile";
    input.accept = ".emberreplay,.txt";
    input.style.cssText = "position:absolute;top:45%;left:10%;width:80%;font:16px system-ui;color:#fff3dc";
    input.addEventListener("change", () => openFile(input.files[0]));
    document.body.appendChild(input);
  }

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
        // "game": the level shows its own pause screen.
        if (text !== "game") pause.classList.remove("gone");
      } else if (kind === "resumed") {
        state.paused = false;
        state.resumedAt = performance.now();
        pause.classList.add("gone");
      } else if (kind === "storage") {
        // Progress the browser refuses to keep: the player is told, and the console once.
        state.storageProblem = text || null;
        notice.textContent = text;
        notice.classList.toggle("gone", !text);
        if (text && !state.storageWarned) {
          state.storageWarned = true;
          console.warn(text);
        }
      } else if (kind === "replay-done") {
        state.replayDone = true;
        if (watching) showNote("End of the replay");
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
        replay: Module.cwrap("emberlane_replay", "string", []),
        bugReport: Module.cwrap("emberlane_bug_report", "string", []),
        speed: Module.cwrap("emberlane_set_speed", null, ["number"]),
        audioStart: Module.cwrap("emberlane_audio_start", null, []),
        audioState: Module.cwrap("emberlane_audio_state", "string", []),
        toggleSound: Module.cwrap("emberlane_toggle_sound", "number", []),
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

  // Installed to a home screen, the page plays offline: a service worker keeps this
  // build's files (sw.js). Each visit online asks the server which build is current; a
  // new one is registered by its build's name, so the browser fetches all of its files at
  // once rather than at its own next update check. Once it holds them, it takes over
  // while no run has started, and the page reloads into the new build; during a run it
  // waits for the next visit, which lets it take over before the player's first tap.
  // The single-file page has nothing to install.
  if (!window.emberlaneSingleFile && "serviceWorker" in navigator && window.isSecureContext) {
    const updating = navigator.serviceWorker.controller !== null; // else this is the first install
    let reloading = false;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (!updating || reloading) return;
      reloading = true;
      window.location.reload();
    });
    const takeOver = (worker) => {
      if (worker && updating && !state.runStarted) worker.postMessage("take-over");
    };
    const newBuild = () => fetch("sw.js", { cache: "no-store" })
      .then((r) => (r.ok ? r.text() : ""))
      .then((text) => {
        const build = (text.match(/^const BUILD = "([^"]+)";$/m) || [])[1];
        if (!build) return;
        return caches.keys().then((kept) => {
          if (!kept.includes(`emberlane-${build}`)) return navigator.serviceWorker.register(`sw.js?build=${encodeURIComponent(build)}`);
        });
      });
    (updating ? navigator.serviceWorker.getRegistration() : navigator.serviceWorker.register("sw.js")).then((reg) => {
      if (!reg) return; // a registration stubbed out (the browser tests that do not test it)
      takeOver(reg.waiting);
      reg.addEventListener("updatefound", () => {
        const worker = reg.installing;
        if (worker) worker.addEventListener("statechange", () => { if (worker.state === "installed") takeOver(worker); });
      });
      // Offline, the kept build plays on.
      if (updating) newBuild().catch(() => {});
    }).catch((e) => {
      // No offline play (a private window, a blocked worker): the game itself is unaffected.
      state.offlineProblem = String(e);
    });
  }

  window.emberlane = {
    state: () => JSON.parse(JSON.stringify(state)),
    trace: () => lines.slice(),
    stats: () => (api ? JSON.parse(api.stats()) : null),
    buttons: () => (api ? JSON.parse(api.buttons()) : []),
    replay: () => (api ? api.replay() : ""),
    bugReport: () => (api ? api.bugReport() : ""),
    audio: () => (api ? api.audioState() : "none"),
  };
})();
