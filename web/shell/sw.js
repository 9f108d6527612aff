// The page's service worker: every file of one version of the game, kept in one cache named after the
// version, so that the game starts and plays with no network. A new version is installed whole into a
// cache of its own beside the old one; the page lets it take over only before the game has started (and
// loads itself again), and the old cache goes once it has. One version's files are never served with
// another's.
"use strict";

const Version = /*@VERSION@*/ "unstamped";
const Files = /*@FILES@*/ [];
const Cache = "qiluan-" + Version;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("qiluan-") && k !== Cache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks a waiting version to take over (it then loads itself again).
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's address carries the game's switches (?args=...): every navigation is the one page.
  const lookup = request.mode === "navigate" ? caches.match("index.html", { cacheName: Cache })
    : caches.match(request, { cacheName: Cache, ignoreSearch: true });
  event.respondWith(lookup.then((hit) => hit || fetch(request)));
});
