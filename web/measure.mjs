// The web page's numbers: the size of what ships (raw, gzip, brotli) and the time from
// navigation to the first game frame that answers input, in headless Chromium on
// loopback and with a slow 4G link (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up).
//   node web/measure.mjs [RUNS]        (build first: cmake --workflow --preset web)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { site, startHarness } from "./tests/harness.mjs";

const runs = Number(process.argv[2] || 5);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

function sizes(files) {
  let raw = 0, gz = 0, br = 0;
  for (const f of files) {
    const body = readFileSync(join(site, f));
    raw += body.length;
    gz += gzipSync(body, { level: 9 }).length;
    br += brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  return `raw ${kb(raw)}, gzip ${kb(gz)}, brotli ${kb(br)}`;
}

console.log(`page (index.html, shell.js, emberlane.js, .wasm, .data): ` +
            sizes(["index.html", "shell.js", "emberlane.js", "emberlane.wasm", "emberlane.data"]));
for (const f of ["emberlane.wasm", "emberlane.data", "emberlane.js"]) console.log(`  ${f}: ${sizes([f])}`);
console.log(`single file (emberlane.html): ${sizes(["emberlane.html"])}`);

const h = await startHarness();
try {
  for (const [name, network] of [["loopback", null],
    ["slow 4G", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 }]]) {
    for (const page of ["", "emberlane.html"]) {
      const times = [];
      for (let i = 0; i < runs; ++i) {
        const p = await h.context.newPage();
        const cdp = await h.context.newCDPSession(p);
        await cdp.send("Network.enable");
        await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
        if (network) await cdp.send("Network.emulateNetworkConditions", network);
        await p.goto(h.url + page, { waitUntil: "commit" });
        // The first display frame after a game step: input is sampled in every step.
        const ms = await p.evaluate(() => new Promise((ok) => {
          const look = () => {
            const s = window.emberlane && window.emberlane.stats();
            if (s && s.frames >= 1) ok(performance.now());
            else requestAnimationFrame(look);
          };
          look();
        }));
        times.push(ms);
        await p.close();
      }
      times.sort((a, b) => a - b);
      console.log(`${name}, ${page || "index.html"}: first frame that answers input after ` +
                  `${(times[Math.floor(times.length / 2)] / 1000).toFixed(2)} s (median of ${runs}; ` +
                  `${(times[0] / 1000).toFixed(2)}-${(times[times.length - 1] / 1000).toFixed(2)} s)`);
    }
  }
} finally {
  await h.close();
}
