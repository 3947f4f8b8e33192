// Keeps the page's files, so the drill opens without a network once it has
// been opened with one. The network comes first, so a new version is picked
// up whenever there is one.
'use strict';

const kCache = 'tallywick';
// The build's list of the page's files.
importScripts('files.js');

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(self.tallywickFiles.all)));
});

// One copy of each file, whatever the address asks after its "?": the page
// reads ?seed= itself, and the newest copy is the one kept.
function cacheKey(request) {
  const url = new URL(request.url);
  url.search = '';
  return url.href;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const key = cacheKey(event.request);
  // Asked of the server each time, not of the browser's own cache, so an
  // update is never missed for a copy that merely looks fresh.
  event.respondWith(fetch(event.request, { cache: 'no-cache' }).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then((cache) => cache.put(key, copy)).catch(() => {}));
    }
    return response;
  }).catch(() => caches.match(key)));
});
