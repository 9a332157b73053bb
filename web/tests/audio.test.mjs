// The page's sound: a browser lets a page start audio only from a touch or a key, so
// nothing runs before the first one (and nothing complains), the audio context runs
// after it, and it is suspended while the page is hidden.
import { assert, canvasBox, openGame, tap, toPage, waitFor } from "./harness.mjs";

export default [
  ["the page's audio starts on the first touch and is suspended while the page is hidden", async (h) => {
    const consoleErrors = [];
    const g = await openGame(h);
    g.page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
    try {
      assert(await g.page.evaluate(() => window.emberlane.audio()) === "none", "audio runs before any touch");
      const box = await canvasBox(g.page);
      await tap(g.cdp, ...toPage(box, 0.5, 0.5));
      await waitFor(g.page, () => window.emberlane.audio() === "running", null, { what: "the audio to run" });

      await g.page.evaluate(() => {
        Object.defineProperty(document, "hidden", { value: true, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      });
      await waitFor(g.page, () => window.emberlane.audio() === "suspended", null, { what: "the audio to be suspended" });

      const st = await g.page.evaluate(() => window.emberlane.state());
      assert(st.errors.length === 0 && g.errors.length === 0 && consoleErrors.length === 0,
             `errors: ${[...st.errors, ...g.errors, ...consoleErrors].join("; ")}`);
    } finally {
      await g.page.close();
    }
  }],
];
