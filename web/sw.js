// Keeps the game playable offline after the first visit. Every build has its
// own cache, named after the build's files. A new build is fetched whole in
// the background and then waits: the page lets it take over as the next
// level starts (and reloads), never in the middle of one.
'use strict';
const BUILD = '@GLINTORA_BUILD_ID@';
const CACHE = 'glintora-' + BUILD;
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data', 'page.css',
               'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  // The first build a browser meets has nobody to wait for.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES))
    .then(() => (self.registration.active ? undefined : self.skipWaiting())));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('glintora-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const isSettings = new URL(request.url).pathname.endsWith('/settings.json');
  if (isSettings) {
    // The operator's settings may change without a new build: network first.
    event.respondWith(fetch(request).then((r) => {
      if (r.ok) { const copy = r.clone(); caches.open(CACHE).then((c) => c.put(request, copy)); }
      return r;
    }).catch(() => caches.match(request).then((r) => r || new Response('{}', {status: 404}))));
    return;
  }
  // The page's own files never change within a build: cache first. The query
  // (autoplay, seed) does not pick another file.
  event.respondWith(caches.open(CACHE).then((c) => c.match(request, {ignoreSearch: true}).then((hit) =>
    hit || fetch(request))));
});
