// The HUD on the phone page: a run of level 1 picks coins up, each flies to the money
// counter and the count rises by one at each landing, as the native runner shows it.
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Skip, assert, canvasBox, openGame, repo, swipe, tap, toPage, waitFor } from "./harness.mjs";

const records = (page) => page.evaluate(() => window.emberlane.trace().map((l) => JSON.parse(l)));

export default [
  ["picked-up coins fly to the counter and the money rises one landing at a time", async (h) => {
    if (!existsSync(join(repo, "assets", "build.json"))) throw new Skip("the game has no build list yet");
    const g = await openGame(h);
    await waitFor(g.page, () => window.emberlane.buttons().length > 0, null, { what: "a start control", timeout: 30000 });
    const buttons = await g.page.evaluate(() => window.emberlane.buttons());
    const start = buttons.find((b) => /start/i.test(b.operation)) || buttons[0];
    const box = await canvasBox(g.page);
    await tap(g.cdp, ...toPage(box, (start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2));
    const counted = (n) => waitFor(g.page, (k) => window.emberlane.trace().filter((l) => l.includes('"kind":"money"')).length >= k,
                                   n, { what: `${n} coins counted`, timeout: 60000 });
    // Level 1's first coin lies on the middle lane, where the flame starts; its first
    // prompt then asks for a swipe right, onto a row of coins.
    await counted(1);
    await waitFor(g.page, () => window.emberlane.trace().some((l) => l.includes('"kind":"panel"') && l.includes('"fade":"show"')),
                  null, { what: "the swipe prompt", timeout: 60000 });
    await swipe(g.cdp, ...toPage(box, 0.35, 0.4), ...toPage(box, 0.75, 0.4));
    await counted(3);
    const all = await records(g.page);
    const money = all.filter((r) => r.kind === "money");
    const landings = all.filter((r) => r.kind === "coin" && r.phase === "land");
    const launches = all.filter((r) => r.kind === "coin" && r.phase === "launch");
    money.forEach((m, i) => {
      assert(m.value === i + 1, `money record ${i} shows ${m.value}`);
      assert(landings.some((l) => l.frame === m.frame && l.money === "add"), `no landing in frame ${m.frame}`);
    });
    assert(launches.length >= landings.length, `${launches.length} launches for ${landings.length} landings`);
    const first = launches[0];
    assert(first.frame + 35 <= landings[0].frame, `the first coin landed after ${landings[0].frame - first.frame} steps`);
    if (process.env.EMBERLANE_SCREENSHOTS) {
      mkdirSync(process.env.EMBERLANE_SCREENSHOTS, { recursive: true });
      writeFileSync(join(process.env.EMBERLANE_SCREENSHOTS, "phone-hud.png"), await g.page.locator("#canvas").screenshot());
    }
    await g.page.close();
  }],
];
