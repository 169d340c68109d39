'use strict';
// Keeps the page playable offline once loaded: every file of the build is cached when the
// worker installs, and each request goes to the network first (a new build reaches the
// player as soon as there is a connection), the cache answering when there is none.
const CACHE = 'haybrook-v1';
const FILES = ['./', 'index.html', 'page_options.js', 'play.js', 'play.wasm', 'play.data',
               'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true})));
});
