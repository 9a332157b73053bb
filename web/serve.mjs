// Serves the web build's static folder (build/web/site) and prints its address.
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
  ".png": "image/png", ".css": "text/css; charset=utf-8", ".ico": "image/x-icon",
};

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
    let info;
    try { info = statSync(file); } catch { info = null; }
    if (!info || !info.isFile()) {
      res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
      return;
    }
    res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream",
                         "content-length": info.size, "cache-control": "no-cache" });
    if (req.method === "HEAD") res.end();
    else createReadStream(file).pipe(res);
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
