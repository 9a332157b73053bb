// Serves the web build's static folder (build/web/site) and prints its address. Where
// the build left a brotli (.br) or gzip (.gz) copy beside a file, a browser that accepts
// that encoding gets the copy.
//   node serve.mjs [--root DIR] [--port N] [--host ADDRESS]
// The default host is 127.0.0.1; to try the game on a phone in the same network, pass
// --host 0.0.0.0 and open the printed port at this machine's address.
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
export const defaultRoot = resolve(here, "..", "build", "web", "site");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".css": "text/css; charset=utf-8", ".ico": "image/x-icon",
};

function fileInfo(path) {
  try {
    const info = statSync(path);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// The precompressed copy to send for an Accept-Encoding header: brotli first, then gzip.
function compressedCopy(file, acceptEncoding = "") {
  const accepted = new Set(String(acceptEncoding).split(",").map((part) => {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return q && Number(q.slice(2)) === 0 ? "" : name;
  }));
  for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (!accepted.has(encoding)) continue;
    const info = fileInfo(file + suffix);
    if (info) return { encoding, path: file + suffix, info };
  }
  return null;
}

// Resolves with { server, url } once listening; port 0 picks a free one.
export function serve({ root = defaultRoot, port = 0, host = "127.0.0.1" } = {}) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    const info = fileInfo(file);
    if (!info) {
      res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
      return;
    }
    const copy = compressedCopy(file, req.headers["accept-encoding"]);
    const headers = { "content-type": types[extname(file)] || "application/octet-stream",
                      "content-length": copy ? copy.info.size : info.size, "cache-control": "no-cache",
                      "vary": "accept-encoding" };
    if (copy) headers["content-encoding"] = copy.encoding;
    res.writeHead(200, headers);
    if (req.method === "HEAD") res.end();
    else createReadStream(copy ? copy.path : file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => {
      const a = server.address();
      const shown = a.family === "IPv6" ? `[${a.address}]` : a.address;
      ok({ server, url: `http://${shown}:${a.port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = opt("--root", defaultRoot);
  try { statSync(join(root, "index.html")); } catch {
    console.error(`serve: no ${join(root, "index.html")}; build it first: cmake --workflow --preset web`);
    process.exit(2);
  }
  const { url } = await serve({ root, port: Number(opt("--port", "8080")), host: opt("--host", "127.0.0.1") });
  console.log(`Emberlane is served at ${url}  (Ctrl+C stops)`);
}
