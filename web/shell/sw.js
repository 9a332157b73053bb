// The page's service worker: it keeps one build's files, so the game installed to a
// home screen starts and plays offline after its first visit. The build writes BUILD
// (the build id and a hash of the files) and FILES; each build has a cache of its own.
// A new build's worker fetches all of its files first and waits; the page lets it take
// over while no run has started (and reloads), else at its next visit. Taking over
// deletes the older builds' caches.
"use strict";
const BUILD = "unbuilt";
const FILES = [];
const CACHE = `emberlane-${BUILD}`;

self.addEventListener("install", (e) => {
  // From the server itself, never from the browser's HTTP cache: a file of another
  // build would mix into this one.
  e.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("emberlane-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("message", (e) => {
  if (e.data === "take-over") self.skipWaiting();
});

// This build's files come from its cache (the page's options in the query or fragment
// do not matter); anything else (the tests' fixtures, the single-file page) from the
// network as usual.
const scope = new URL(self.registration.scope);
const kept = new Set(FILES.map((f) => new URL(f, scope).pathname));
self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== scope.origin) return;
  const path = url.pathname === new URL("index.html", scope).pathname ? scope.pathname : url.pathname;
  if (!kept.has(path)) return;
  e.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(new URL(path, scope).href))
    .then((hit) => hit || fetch(e.request)));
});
