// The game's service worker: it keeps every file of the game in a cache of
// its own version, so that the game starts without a network the next time.
// The build writes the list of files, with their sizes and SHA-256 hashes,
// into FILES, and VERSION is the hash of that list: a new build brings a new
// worker, which fills a new cache and removes the old one once it is whole.
// The page that is already running keeps the files it has; the next start
// gets the new ones.
'use strict';

const FILES = /* FILES */ {};
const VERSION = '/* VERSION */';
const CACHE = `snapmaw-${VERSION}`;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// One file, as the build made it: a response that is short, long or
// different is fetched once more past the browser's HTTP cache, and refused
// if it still does not match.
async function fetchChecked(name) {
  const want = FILES[name];
  for (const mode of ['default', 'reload']) {
    const response = await fetch(name, { cache: mode });
    if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (bytes.byteLength === want.size && hex(await crypto.subtle.digest('SHA-256', bytes)) === want.sha256) {
      const type = response.headers.get('Content-Type');
      return new Response(bytes, { headers: type ? { 'Content-Type': type } : {} });
    }
  }
  throw new Error(`${name} does not match the build`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.keys(FILES).map(async (name) => [name, await fetchChecked(name)]));
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
    // A whole new version takes over at once; the running page keeps what
    // it has loaded.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('snapmaw-') && name !== CACHE) await caches.delete(name);
    }
  })());
});

// A part of a cached file, for a request that asks for one ("Range: bytes=
// a-b", "a-" or "-n", as the page's <audio> asks for a song): 206 with
// those bytes, or 416 when the file holds none of them. A range of a form
// this does not read gets the whole file, as HTTP allows.
async function partOf(cached, range) {
  const asked = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
  if (!asked || (asked[1] === '' && asked[2] === '')) return cached;
  const bytes = await cached.arrayBuffer();
  const size = bytes.byteLength;
  let from;
  let to;
  if (asked[1] === '') {
    from = Math.max(0, size - Number(asked[2]));
    to = size - 1;
  } else {
    from = Number(asked[1]);
    to = asked[2] === '' ? size - 1 : Math.min(Number(asked[2]), size - 1);
  }
  if (from >= size || from > to) {
    return new Response(null, { status: 416, headers: { 'Content-Range': `bytes */${size}` } });
  }
  const type = cached.headers.get('Content-Type');
  const headers = { 'Content-Range': `bytes ${from}-${to}/${size}`, 'Content-Length': String(to - from + 1),
                    'Accept-Ranges': 'bytes' };
  if (type) headers['Content-Type'] = type;
  return new Response(bytes.slice(from, to + 1), { status: 206, headers });
}

// The game's own files come from the cache; anything else, and anything the
// cache lacks, from the network. Opening the game's folder is opening its page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const base = new URL('./', self.registration.scope);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return;
  let name = url.pathname.slice(base.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(name);
    if (!cached) return fetch(request);
    const range = request.headers.get('Range');
    return range ? partOf(cached, range) : cached;
  })());
});
