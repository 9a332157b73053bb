// Recorded runs: a run played with touches on a notched phone replays to one trace in
// the page, in the single-file page and in `emberlane sim --replay`, whatever screen
// plays it back; the finishing screen's "Watch replay" and "Share"; a replay made on
// other level content is refused.
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Skip, assert, canvasBox, launchProfile, repo, swipe, tap, toPage, waitFor, waitSteps } from "./harness.mjs";

const hasGame = existsSync(join(repo, "assets", "build.json"));

function nativeBinary() {
  const candidates = [process.env.EMBERLANE_BIN, join(repo, "build", "debug", "emberlane")];
  const found = candidates.find((p) => p && existsSync(p));
  if (!found) throw new Error("no native emberlane binary (build the debug preset or set EMBERLANE_BIN)");
  return found;
}

// A notch on top and a home bar below, as a 390 x 844 phone has them.
const kNotch = "#safe { padding: 47px 0 34px 0 !important; }";

async function openPage(context, url, { style } = {}) {
  const page = await context.newPage();
  if (style) {
    await page.addInitScript((css) => document.addEventListener("DOMContentLoaded", () => {
      const s = document.createElement("style");
      s.textContent = css;
      document.head.appendChild(s);
    }), style);
  }
  await page.goto(url);
  await waitFor(page, () => window.emberlane && (window.emberlane.state().ready || window.emberlane.state().errors.length),
                null, { what: "the game to start", timeout: 60000 });
  return { page, cdp: await context.newCDPSession(page) };
}

async function tapButton(g, test) {
  await waitFor(g.page, (src) => window.emberlane.buttons().some(new Function("b", src)), test,
                { what: "a button", timeout: 30000 });
  const b = await g.page.evaluate((src) => window.emberlane.buttons().find(new Function("b", src)), test);
  const box = await canvasBox(g.page);
  await tap(g.cdp, ...toPage(box, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2));
}

// Plays a replay as fast as the page can and gives its trace.
async function replayedTrace(context, url) {
  const g = await openPage(context, url);
  await waitFor(g.page, () => window.emberlane.state().replayDone || window.emberlane.state().errors.length, null,
                { what: "the replay to finish", timeout: 90000 });
  const st = await g.page.evaluate(() => window.emberlane.state());
  assert(st.errors.length === 0, `the page reported: ${st.errors.join("; ")}`);
  const trace = await g.page.evaluate(() => window.emberlane.trace());
  await g.page.close();
  return trace;
}

// A run that ends (sim, a replay page) closes its trace with the mix's checksum; a live
// page's run has not ended, so that one record is left out of the comparison.
function firstDifference(a, b, names) {
  const open = (lines) => lines.filter((l) => !l.includes('"kind":"audio"'));
  a = open(a);
  b = open(b);
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `line ${i + 1} differs:\n      ${names[0]}: ${a[i] ?? "(none)"}\n      ${names[1]}: ${b[i] ?? "(none)"}`;
  return null;
}

function nativeReplay(text, args = []) {
  const dir = mkdtempSync(join(tmpdir(), "emberlane-replays-"));
  try {
    writeFileSync(join(dir, "run.emberreplay"), text + "\n");
    execFileSync(nativeBinary(), ["sim", "--replay", join(dir, "run.emberreplay"), "--trace", join(dir, "t.jsonl"), ...args],
                 { stdio: ["ignore", "ignore", "pipe"] });
    return readFileSync(join(dir, "t.jsonl"), "utf8").split("\n").filter((l) => l.length);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export default [
  ["a run played with touches on a notched phone replays to one trace in the page, the single-file page and sim", async (h) => {
    if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
    const g = await openPage(h.context, h.url + "?trace=all", { style: kNotch });
    await g.page.setViewportSize({ width: 390, height: 844 });
    const insets = await g.page.evaluate(() => getComputedStyle(document.getElementById("safe")).paddingTop);
    assert(insets === "47px", `the page's top inset is ${insets}`);
    await tapButton(g, "return /start/i.test(b.operation) || /start/i.test(b.component)");
    await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                  { what: "START_GAME after the tap" });
    const box = await canvasBox(g.page);
    const [x, y] = toPage(box, 0.5, 0.4);
    await swipe(g.cdp, x, y, x - box.width * 0.3, y);
    await waitSteps(g.page, 30);
    await swipe(g.cdp, x, y, x + box.width * 0.3, y);
    // The first coin flies to the counter in the corner the notch pushes down. Where the
    // two swipes land in game time depends on the machine, so a run may also miss every
    // coin and burn out first: then the traces are still compared, without the coin check.
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"kind":"coin"') && l.includes('"land')) ||
                                window.emberlane.state().fire === 0,
                  null, { what: "a coin to land or the flame to go out", timeout: 60000 });
    const live = await g.page.evaluate(() => ({ replay: window.emberlane.replay(), frames: window.emberlane.stats().frames,
                                                trace: window.emberlane.trace() }));
    await g.page.close();
    assert(live.replay.length > 0, "the page kept no replay");
    const played = live.trace.filter((l) => JSON.parse(l).frame <= live.frames);

    // Played back on another screen (the harness's 360 x 640, no notch).
    const page = await replayedTrace(h.context, `${h.url}#replay=${live.replay}&fast=1`);
    const single = await replayedTrace(h.context, `${h.url}emberlane.html#replay=${live.replay}&fast=1`);
    const native = nativeReplay(live.replay);
    assert(native.length > 100, "the native replay's trace is nearly empty");
    // The notch was in the run: its coin lands lower than in a run on a screen without one.
    const landing = (lines) => (lines.map((l) => JSON.parse(l)).find((r) => r.kind === "coin" && r.to) || {}).to;
    const dir = mkdtempSync(join(tmpdir(), "emberlane-replays-"));
    try {
      execFileSync(nativeBinary(), ["autoplay", "--level", "1", "--trace", join(dir, "plain.jsonl")], { stdio: "ignore" });
      const plain = landing(readFileSync(join(dir, "plain.jsonl"), "utf8").split("\n").filter((l) => l.length));
      const notched = landing(native);
      if (notched) assert(plain && plain[1] !== notched[1], `the coin landed at ${notched} with the notch, ${plain} without`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    for (const [a, b, names] of [[native, played, ["sim --replay", "the run as played"]],
                                 [native, page, ["sim --replay", "page"]], [native, single, ["sim --replay", "single-file page"]]]) {
      const diff = firstDifference(a, b, names);
      assert(!diff, diff);
    }
  }],

  ["the finishing screen's Watch replay plays the run again, and its Share link plays it in a fresh profile", async (h) => {
    if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
    // A level of a few seconds, lost at its finish by a mini-game nobody taps.
    const g = await openPage(h.context, h.url + "?scene=/fixtures/scenes/short_level.json");
    await h.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(h.url).origin });
    await tapButton(g, "return /start/i.test(b.operation) || /start/i.test(b.component)");
    await waitFor(g.page, () => window.emberlane.state().finishing, null, { what: "the finishing screen", timeout: 90000 });
    await g.page.tap("#share");
    await waitFor(g.page, () => window.emberlane.state().note === "Link copied", null, { what: "the link copied" });
    const link = await g.page.evaluate(() => window.emberlane.state().sharedLink);
    const copied = await g.page.evaluate(() => navigator.clipboard.readText());
    assert(copied === link && /#replay=[A-Za-z0-9_-]+/.test(link), `copied ${copied}, shared ${link}`);
    assert(!link.includes("?"), "the replay travels in the fragment only");

    // The link in a browser that never saw the game: the run plays, badge on, at double speed.
    const fresh = await launchProfile();
    try {
      const s = await openPage(fresh.context, link);
      await waitFor(s.page, () => !document.getElementById("replaybar").classList.contains("gone"), null,
                    { what: "the replay badge" });
      await s.page.tap("#speed");
      await waitFor(s.page, () => window.emberlane.state().replayDone || window.emberlane.state().errors.length, null,
                    { what: "the shared replay to end", timeout: 90000 });
      const st = await s.page.evaluate(() => window.emberlane.state());
      assert(st.errors.length === 0, `the shared link's page said: ${st.errors.join("; ")}`);
      const trace = await s.page.evaluate(() => window.emberlane.trace());
      assert(trace.some((l) => l.includes('"type":"FINISH_SCREEN_SHOW"')), "the shared replay did not reach the finishing screen");
      const speed = await s.page.evaluate(() => document.getElementById("speed").textContent);
      assert(speed === "1×", `the speed button reads ${speed} after choosing double speed`);
    } finally {
      await fresh.close();
    }

    // Watch replay: the page plays the run again with its badge; Exit goes back to the game.
    await g.page.tap("#watch");
    await waitFor(g.page, () => window.emberlane && window.emberlane.state().ready && window.emberlane.state().watching, null,
                  { what: "the replay to start", timeout: 60000 });
    // The badge stays up to the end of the replay and after it: Exit works either way.
    await waitFor(g.page, () => !document.getElementById("replaybar").classList.contains("gone"), null,
                  { what: "the replay badge" });
    await g.page.tap("#exit");
    await waitFor(g.page, () => window.emberlane && window.emberlane.state().ready && !window.emberlane.state().watching &&
                  window.emberlane.buttons().length > 0, null, { what: "the game back after Exit", timeout: 60000 });
    await g.page.close();
  }],

  ["a bug report from the pause screen replays in sim to the moment of the report", async (h) => {
    if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
    const g = await openPage(h.context, h.url + "?trace=all");
    await tapButton(g, "return /start/i.test(b.operation) || /start/i.test(b.component)");
    await waitFor(g.page, () => window.emberlane.state().messages.some((m) => m.type === "START_GAME"), null,
                  { what: "START_GAME after the tap" });
    await waitSteps(g.page, 60);
    await tapButton(g, "return b.operation === 'Pause'");
    await waitFor(g.page, () => window.emberlane.state().pausedInGame, null, { what: "the pause screen" });
    const [download] = await Promise.all([g.page.waitForEvent("download"), g.page.tap("#bugreport")]);
    const dir = mkdtempSync(join(tmpdir(), "emberlane-replays-"));
    try {
      const file = join(dir, "report.txt");
      await download.saveAs(file);
      const report = readFileSync(file, "utf8");
      assert(report.startsWith("Emberlane bug report\nbuild: "), `the report starts: ${report.slice(0, 60)}`);
      const frames = Number(report.match(/^frame: (\d+)$/m)[1]);
      const played = (await g.page.evaluate(() => window.emberlane.trace())).filter((l) => JSON.parse(l).frame <= frames);
      await g.page.close();
      execFileSync(nativeBinary(), ["sim", "--replay", file, "--trace", join(dir, "t.jsonl")], { stdio: ["ignore", "ignore", "pipe"] });
      const native = readFileSync(join(dir, "t.jsonl"), "utf8").split("\n").filter((l) => l.length);
      assert(native.some((l) => l.includes('"kind":"log"')) && report.includes("[info] "), "the report has no log");
      const diff = firstDifference(native, played, ["sim --replay REPORT", "the run as played"]);
      assert(!diff, diff);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }],

  ["a share link of the autopilot's whole game of every level plays in a fresh profile to sim's trace", async (h) => {
    if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
    const dir = mkdtempSync(join(tmpdir(), "emberlane-replays-"));
    try {
      execFileSync(nativeBinary(), ["autoplay", "--game", join(dir, "game.emberreplay"), "--trace", join(dir, "t.jsonl")],
                   { stdio: ["ignore", "ignore", "pipe"] });
      const text = readFileSync(join(dir, "game.emberreplay"), "utf8").trim();
      const native = readFileSync(join(dir, "t.jsonl"), "utf8").split("\n").filter((l) => l.length);
      const fresh = await launchProfile();
      try {
        const trace = await replayedTrace(fresh.context, `${h.url}#replay=${text}&fast=1`);
        assert(trace.some((l) => l.includes('"kind":"scene"') && l.includes('"index":8')), "the link's run never reached level 8");
        const diff = firstDifference(native, trace, ["autoplay --game", "the link in a fresh profile"]);
        assert(!diff, diff);
      } finally {
        await fresh.close();
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }],

  ["a replay made on other level content is refused by the page with one line", async (h) => {
    if (!hasGame) throw new Skip("the game has no build list yet (assets/build.json)");
    const dir = mkdtempSync(join(tmpdir(), "emberlane-replays-"));
    try {
      cpSync(join(repo, "assets"), join(dir, "assets"), { recursive: true });
      const level = join(dir, "assets", "scenes", "level1.json");
      writeFileSync(level, readFileSync(level, "utf8").replace('"at": 10', '"at": 11'));
      execFileSync(nativeBinary(), ["sim", "--assets", join(dir, "assets"), "--start", "1", "--seconds", "1",
                                    "--record", join(dir, "r.emberreplay")], { stdio: ["ignore", "ignore", "pipe"] });
      const text = readFileSync(join(dir, "r.emberreplay"), "utf8").trim();
      const g = await openPage(h.context, `${h.url}#replay=${text}&fast=1`);
      const st = await g.page.evaluate(() => window.emberlane.state());
      await g.page.close();
      assert(st.errors.length === 1 && st.errors[0] === "replay: played on other level content: scenes/level1.json has changed since",
             `the page said: ${JSON.stringify(st.errors)}`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }],
];
