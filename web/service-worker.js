// Keeps the page's files, so the drill opens without a network once it has
// been opened with one. The network comes first, so a new version is picked
// up whenever there is one.
'use strict';

const kCache = 'tallywick';
const kFiles = ['./', 'index.html', 'style.css', 'page.js', 'tone.js', 'tallywick.js', 'tallywick.wasm',
  'manifest.webmanifest', 'icon.svg', 'LICENSE.txt', 'FONT-LICENSE.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, { ignoreSearch: true })));
});
