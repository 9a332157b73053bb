// Build steps of the web page that need more than the compiler:
//   node pack-site.mjs assets SRC DST        copies the game's JSON files, minified, for
//                                            the data file (whitespace is a third of them)
//   node pack-site.mjs site DIR [BUILD_ID_HEADER]
//                                            in the built site: the home-screen icons,
//                                            emberlane.html, the whole game in one file,
//                                            the service worker's build and file list, then
//                                            a .gz and a .br beside every file the server
//                                            sends compressed
import { createHash } from "node:crypto";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, extname, join, relative } from "node:path";
import { icons, iconPng } from "./icons.mjs";

function* walk(dir) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* walk(path);
    else yield path;
  }
}

function minifyAssets(src, dst) {
  for (const path of walk(src)) {
    if (extname(path) !== ".json") continue;
    const out = join(dst, relative(src, path));
    mkdirSync(dirname(out), { recursive: true });
    let text;
    try {
      text = JSON.stringify(JSON.parse(readFileSync(path, "utf8")));
    } catch (e) {
      // The game reports bad files itself, naming the field; ship it as written.
      text = readFileSync(path, "utf8");
    }
    writeFileSync(out, text);
  }
}

// A script's text made safe inside <script>...</script>.
const inline = (text) => text.replace(/<\/script/gi, "<\\/script");
const packed = (buffer) => gzipSync(buffer, { level: 9 }).toString("base64");

// The page with the module, its data file and its script inside: each gzipped and
// written as base64 text, unpacked by the browser's own gzip reader before the game's
// script runs. Half the size of inlining them as they are.
function singleFile(dir) {
  let html = readFileSync(join(dir, "index.html"), "utf8");
  const shell = readFileSync(join(dir, "shell.js"), "utf8");
  const game = packed(readFileSync(join(dir, "emberlane.js")));
  const wasm = packed(readFileSync(join(dir, "emberlane.wasm")));
  const data = packed(readFileSync(join(dir, "emberlane.data")));
  const icon = readFileSync(join(dir, "favicon.ico")).toString("base64");
  const loader = `"use strict";
(async function () {
  // Older Safari and Firefox have no DecompressionStream: say so rather than hang on
  // the first status line.
  if (typeof DecompressionStream !== "function") {
    throw new Error("this browser cannot unpack the single-file game (it has no DecompressionStream); " +
                    "update it, or open the game's site instead of this file");
  }
  async function unpack(b64) {
    const s = atob(b64);
    const a = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) a[i] = s.charCodeAt(i);
    const stream = new Blob([a]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  const [wasm, data, game] = await Promise.all([unpack("${wasm}"), unpack("${data}"), unpack("${game}")]);
  Module.wasmBinary = wasm;
  Module.getPreloadedPackage = () => data.buffer;
  const script = document.createElement("script");
  script.textContent = new TextDecoder().decode(game);
  document.body.appendChild(script);
})().catch((e) => {
  const status = document.getElementById("status");
  const text = "The game cannot start: " + (e && e.message ? e.message : e);
  if (status) { status.textContent = text; status.classList.remove("gone"); }
  console.error(text);
});`;
  const replaceOnce = (pattern, by) => {
    if (!pattern.test(html)) throw new Error(`index.html has no ${pattern}`);
    html = html.replace(pattern, () => by);
  };
  replaceOnce(/<link rel="icon" href="favicon.ico">/, `<link rel="icon" href="data:image/x-icon;base64,${icon}">`);
  // One file stays one file: nothing to install, no worker, no other file to name.
  replaceOnce(/<link rel="manifest" [^>]*>\n/, "");
  replaceOnce(/<link rel="apple-touch-icon" [^>]*>\n/, "");
  replaceOnce(/<script src="shell.js"><\/script>/,
              `<script>window.emberlaneSingleFile = true;</script>\n<script>${inline(shell)}</script>\n` +
              `<script>${loader}</script>`);
  writeFileSync(join(dir, "emberlane.html"), html);
}

function writeIcons(dir) {
  for (const icon of icons) writeFileSync(join(dir, icon.file), iconPng(icon.size, icon));
}

// The service worker learns which files make the game and which build they are: the
// build id the replays carry and a hash of the files, so a rebuild with other files is
// another cache even where the build id is the same (uncommitted changes).
function offlineWorker(dir, buildIdHeader) {
  const files = ["./", "shell.js", "emberlane.js", "emberlane.wasm", "emberlane.data", "favicon.ico",
                 "manifest.webmanifest", ...icons.map((i) => i.file)];
  const hash = createHash("sha256");
  for (const f of files) hash.update(f).update("\0").update(readFileSync(join(dir, f === "./" ? "index.html" : f)));
  let id = "unknown";
  if (buildIdHeader && existsSync(buildIdHeader)) {
    const m = readFileSync(buildIdHeader, "utf8").match(/EMBERLANE_BUILD_ID "([^"]*)"/);
    if (m) id = m[1];
  }
  const build = `${id}-${hash.digest("hex").slice(0, 12)}`;
  const path = join(dir, "sw.js");
  let text = readFileSync(path, "utf8");
  for (const [pattern, value] of [[/^const BUILD = .*;$/m, `const BUILD = ${JSON.stringify(build)};`],
                                  [/^const FILES = .*;$/m, `const FILES = ${JSON.stringify(files)};`]]) {
    if (!pattern.test(text)) throw new Error(`sw.js has no ${pattern}`);
    text = text.replace(pattern, () => value);
  }
  writeFileSync(path, text);
}

function precompress(dir) {
  for (const path of walk(dir)) {
    if (![".html", ".js", ".wasm", ".data", ".ico", ".json", ".webmanifest"].includes(extname(path))) continue;
    const body = readFileSync(path);
    writeFileSync(path + ".gz", gzipSync(body, { level: 9 }));
    writeFileSync(path + ".br", brotliCompressSync(body, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length } }));
  }
}

const [what, a, b] = process.argv.slice(2);
if (what === "assets" && a && b) minifyAssets(a, b);
else if (what === "site" && a) {
  writeIcons(a);
  singleFile(a);
  offlineWorker(a, b);
  precompress(a);
} else {
  console.error("usage: pack-site.mjs assets SRC DST | site DIR [BUILD_ID_HEADER]");
  process.exit(2);
}
