// The page's service worker: keeps the page's files in the cache when it is
// installed, and answers each request from the network when it can (the
// cache takes the new copy) and from the cache when it cannot.
// cmake/web.cmake writes the page's files into this list.
'use strict';
const kCache = 'pentra2';
const kFiles = ['./', @PENTRA2_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((cached) => cached || Response.error())));
});
