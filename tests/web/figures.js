#!/usr/bin/env node
// Figures of the browser build as a phone meets it (a benchmark, not a test):
// headless chromium as a phone, over a static server of its own that sends
// brotli or gzip as the browser asks (the build's .br and .gz files where
// they exist, else gzip made on the fly), with the network slowed down as
// the browser's tools call "Slow 4G" and "Fast 4G" and the CPU four times.
//
// For each network, over `loads` cold loads (a new browser, an empty cache):
//   - the first drawn frame that shows something (read from the canvas,
//     not the plain backdrop colour of the first frames);
//   - when the menu takes a tap (a tap on Options is answered: the game asks
//     for another screen);
//   - the bytes the network carried before each of them, and in all.
// Then each of those browsers, once the service worker holds the game,
// visits again without a network: first frame and menu tap.
// Last, at 4x CPU only, a scripted game from the menu (options, multi-player
// off, back, play, teeth until the bite, the decision): the gaps between
// animation frames over 100 ms, and the time from each touch on a tooth to
// the first frame whose pixels at the tooth changed.
// Besides, the game's logic per frame (snapmaw_time_ticks, 2000 ticks on
// the menu and on a game, without the CPU slowdown), as "name value" lines.
// Prints medians in a table.
//
// Usage: figures.js <web build folder> [loads]
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {
  OPTIONS_BUTTON, PLAY_BUTTON, OPTION_MULTIPLAYER, OPTIONS_BACK, MULTIPLAYER_ON, MULTIPLAYER_OFF, GAME, TEETH,
  pictures, launch, until, screenOf, place, shows, tapUntil, toMenu, openOptions,
} = require('./lib');

const root = path.resolve(process.argv[2] || 'build-web');
const loads = Number(process.argv[3] || 5);

const NETWORKS = {
  'Slow 4G': { latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375 },
  'Fast 4G': { latency: 165, downloadThroughput: 1012500, uploadThroughput: 675000 },
};
const CPU_SLOWDOWN = 4;

// ---- The server: precompressed files as the browser asks for them ----------
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.jpg': 'image/jpeg',
                '.mp3': 'audio/mpeg', '.ogg': 'audio/ogg', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json' };
// Names with a content hash never change; the rest are asked again each time.
const HASHED = /\.[0-9a-f]{12,}\.[a-z0-9]+$/;

function serveCompressed(folder) {
  const made = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = TYPES[path.extname(file)] || 'application/octet-stream';
    const headers = { 'Content-Type': type, 'Cache-Control': HASHED.test(file) ? 'max-age=31536000, immutable' : 'no-cache',
                      'Accept-Ranges': 'bytes', Vary: 'Accept-Encoding' };
    const accepts = request.headers['accept-encoding'] || '';
    let body = null;
    // Media is asked for in ranges and sent as it is (it is compressed already).
    if (!type.startsWith('audio/')) {
      if (/\bbr\b/.test(accepts) && fs.existsSync(`${file}.br`)) {
        body = fs.readFileSync(`${file}.br`);
        headers['Content-Encoding'] = 'br';
      } else if (/\bgzip\b/.test(accepts)) {
        if (fs.existsSync(`${file}.gz`)) {
          body = fs.readFileSync(`${file}.gz`);
        } else {
          if (!made.has(file)) made.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
          body = made.get(file);
        }
        headers['Content-Encoding'] = 'gzip';
      }
    }
    const whole = body || fs.readFileSync(file);
    const range = !body && /^bytes=(\d+)-(\d*)$/.exec(request.headers.range || '');
    if (range) {
      const from = Number(range[1]);
      const to = range[2] ? Math.min(Number(range[2]), whole.length - 1) : whole.length - 1;
      headers['Content-Range'] = `bytes ${from}-${to}/${whole.length}`;
      response.writeHead(206, headers);
      response.end(whole.subarray(from, to + 1));
      return;
    }
    response.writeHead(200, headers);
    response.end(whole);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- In the page: what each animation frame drew --------------------------
// Wraps requestAnimationFrame so that after each of the game's frames the
// canvas's own pixels are read while they are still there: whether the
// frame shows something besides the backdrop colour, gaps between frames,
// and the pixels at a watched point (a tooth about to be touched, in CSS
// pixels: the canvas may have fewer pixels than the screen). Reading pixels
// waits for the GPU to finish the frame, which a player's frames never do,
// so the watched point is read only for the picture before a touch and
// then after each frame until the touch has changed it.
function watchFrames() {
  const BACKDROP = [0x12, 0x38, 0x2a];
  const state = window.__figures = { shown: 0, gaps: [], lastFrame: 0, measuring: false, watch: null,
                                     touches: [], pending: null };
  let gl = null;
  const pixel = new Uint8Array(4 * 9);
  const read = (x, y) => {
    gl.readPixels(x - 1, y - 1, 3, 3, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return Array.from(pixel);
  };
  const drawn = () => (window.Module && Module._snapmaw_frames ? Module._snapmaw_frames() : 0);
  const after = (before) => {
    const now = performance.now();
    if (state.measuring) {
      if (state.lastFrame > 0) state.gaps.push(now - state.lastFrame);
      state.lastFrame = now;
    }
    if (drawn() === before) return;
    const canvas = document.getElementById('canvas');
    if (!gl) gl = canvas.getContext('webgl');
    if (!gl) return;
    const w = canvas.width;
    const h = canvas.height;
    if (!state.shown) {
      for (let i = 1; i < 6 && !state.shown; i += 1) {
        for (let j = 1; j < 6; j += 1) {
          const p = read(Math.round(w * i / 6), Math.round(h * j / 6));
          if (Math.abs(p[16] - BACKDROP[0]) + Math.abs(p[17] - BACKDROP[1]) + Math.abs(p[18] - BACKDROP[2]) > 24) {
            state.shown = now;
            break;
          }
        }
      }
    }
    if (state.watch && (state.pending || !state.latest)) {
      const x = Math.round(state.watch[0] * w / canvas.clientWidth);
      const y = Math.round(state.watch[1] * h / canvas.clientHeight);
      const p = read(x, h - y);
      if (state.pending) {
        const changed = p.reduce((sum, v, k) => sum + Math.abs(v - state.pending.before[k]), 0) > 60;
        if (changed) {
          state.touches.push(now - state.pending.at);
          state.pending = null;
        }
      }
      state.latest = p;
    }
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const before = drawn();
    callback(time);
    after(before);
  });
  window.addEventListener('touchstart', (event) => {
    if (state.watch && state.latest && !state.pending) state.pending = { at: event.timeStamp, before: state.latest };
  }, true);
}

// ---- One visit --------------------------------------------------------------
const median = (values) => (values.length ? [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] : NaN);

async function openPhone(browser, network, log) {
  const page = await browser.newPage();
  await page.setViewport({ width: 412, height: 823, deviceScaleFactor: 1.75, hasTouch: true, isMobile: true });
  await page.evaluateOnNewDocument(watchFrames);
  page.on('console', (message) => log.write(`console.${message.type()}: ${message.text()}\n`));
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  await client.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  if (network === 'offline') {
    await client.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1,
                                                          uploadThroughput: -1 });
  } else if (network) {
    await client.send('Network.emulateNetworkConditions', { offline: false, ...NETWORKS[network] });
  }
  // Bytes on the wire in time: each request's chunks as they come, and what
  // its end says beyond them (headers, a body reported only at the end).
  const carried = [];
  const perRequest = new Map();
  let clock = null; // CDP's monotonic seconds to epoch milliseconds
  client.on('Network.requestWillBeSent', (e) => {
    if (clock === null && e.wallTime) clock = e.wallTime * 1000 - e.timestamp * 1000;
  });
  client.on('Network.dataReceived', (e) => {
    carried.push([e.timestamp, e.encodedDataLength]);
    perRequest.set(e.requestId, (perRequest.get(e.requestId) || 0) + e.encodedDataLength);
  });
  client.on('Network.loadingFinished', (e) => {
    const rest = e.encodedDataLength - (perRequest.get(e.requestId) || 0);
    if (rest > 0) carried.push([e.timestamp, rest]);
  });
  const bytesBefore = async (pageMs) => {
    const origin = await page.evaluate(() => performance.timeOrigin);
    if (clock === null) return 0;
    const at = (origin + pageMs - clock) / 1000;
    return carried.reduce((sum, [t, n]) => sum + (t <= at ? n : 0), 0);
  };
  const bytesAll = () => carried.reduce((sum, [, n]) => sum + n, 0);
  return { page, client, bytesBefore, bytesAll };
}

// From the page's load: the first drawn frame that shows something, and the
// first tap on Options that the game answers (taps every 300 ms from the
// first frame on; the time is the answered tap's own).
async function firstFrameAndMenuTap(page, seconds) {
  const shown = await until('a frame that shows something', seconds,
    () => page.evaluate(() => window.__figures.shown));
  const { x, y } = await placeOf(page, ...OPTIONS_BUTTON);
  let answered = 0;
  const deadline = Date.now() + seconds * 1000;
  while (!answered) {
    if (Date.now() > deadline) throw new Error(`the menu took no tap in ${seconds} s`);
    const at = await page.evaluate(() => performance.now());
    await page.touchscreen.touchStart(x, y);
    await new Promise((resolve) => setTimeout(resolve, 120));
    await page.touchscreen.touchEnd();
    const took = await page.evaluate(() => new Promise((resolve) => {
      const end = performance.now() + 300;
      const look = () => {
        const leaving = document.body.dataset.next === 'options' || document.body.dataset.screen === 'options';
        if (leaving || performance.now() > end) resolve(leaving);
        else setTimeout(look, 20);
      };
      look();
    }));
    if (took) answered = at;
  }
  return { shown, answered };
}

// A reference-screen point on the page: CSS pixels, and device pixels.
async function placeOf(page, x, y) {
  const p = await place(page, x, y);
  return { x: p.x, y: p.y, px: Math.round(p.x * p.ratio), py: Math.round(p.y * p.ratio) };
}

// ---- The scripted game at 4x CPU ------------------------------------------
// The game's logic per frame, without the CPU slowdown: `ticks` manager
// ticks in a row on the current screen (as bench/logic_bench.cpp on the desktop).
async function logicPerTick(page, client, ticks) {
  await client.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const ms = await page.evaluate((n) => Module._snapmaw_time_ticks(n), ticks);
  await client.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  return ms;
}

// `hooks`, when given, may hold `started(page)` and `ending(page)`, called
// as the measured part begins and before the page closes (for a profile).
async function scriptedGame(browser, url, log, hooks = {}) {
  const { page, client } = await openPhone(browser, null, log);
  await page.goto(url);
  await toMenu(page, 'figures_menu');
  const menuLogic = await logicPerTick(page, client, 2000);
  if (hooks.started) await hooks.started(page);
  await page.evaluate(() => { window.__figures.measuring = true; });
  await openOptions(page, 'figures_options', MULTIPLAYER_ON);
  await tapUntil(page, 'multi-player off', 60, OPTION_MULTIPLAYER, () => shows(page, 'figures_off', MULTIPLAYER_OFF));
  await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');
  await tapUntil(page, 'a game', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'game');
  await until('the open jaw', 120, () => shows(page, 'figures_game', GAME));
  await page.evaluate(() => { window.__figures.measuring = false; });
  const gameLogic = await logicPerTick(page, client, 2000);
  await page.evaluate(() => { window.__figures.lastFrame = 0; window.__figures.measuring = true; });
  for (let i = 0; i < TEETH.length; i += 1) {
    if ((await screenOf(page)) !== 'game') break;
    const p = await placeOf(page, ...TEETH[i]);
    await page.evaluate(([x, y]) => { window.__figures.watch = [x, y]; window.__figures.latest = null; },
      [p.x, p.y]);
    await until('the tooth watched', 10, () => page.evaluate(() => Boolean(window.__figures.latest)));
    await page.touchscreen.touchStart(p.x, p.y);
    await new Promise((resolve) => setTimeout(resolve, 150));
    await page.touchscreen.touchEnd();
    await until('the touch answered or given up', 10, () => page.evaluate(() => !window.__figures.pending))
      .catch(() => page.evaluate(() => { window.__figures.pending = null; }));
    await new Promise((resolve) => setTimeout(resolve, 1200));
  }
  await page.evaluate(() => { window.__figures.watch = null; });
  await until('the decision screen', 120, async () => (await screenOf(page)) === 'decision');
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const result = await page.evaluate(() => ({ gaps: window.__figures.gaps, touches: window.__figures.touches }));
  Object.assign(result, { menuLogic, gameLogic });
  if (hooks.ending) await hooks.ending(page);
  await page.close();
  return result;
}

// ---- The table ------------------------------------------------------------
const seconds = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : '-');
const kilobytes = (n) => (Number.isFinite(n) ? `${Math.round(n / 1000)} KB` : '-');

function downloadSizes(folder) {
  // What a cold visit fetches, by the build's list (or the files beside the page).
  const listed = path.join(folder, 'snapmaw-files.json');
  const names = fs.existsSync(listed) ? Object.keys(JSON.parse(fs.readFileSync(listed, 'utf8')))
    : ['index.html', 'snapmaw.js', 'snapmaw.wasm', 'snapmaw.data'];
  let gzip = 0;
  let brotli = 0;
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(folder, name));
    const media = /\.(mp3|ogg|png|jpg)$/.test(name);
    gzip += media ? bytes.length : zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += media ? bytes.length : zlib.brotliCompressSync(bytes).length;
  }
  return { gzip, brotli };
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-figures-'));
  pictures.folder = scratch;
  const log = fs.createWriteStream(path.join(scratch, 'browser.log'));
  const server = await serveCompressed(root);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const rows = [];
  try {
    for (const network of Object.keys(NETWORKS)) {
      const cold = [];
      const offline = [];
      for (let i = 0; i < loads; i += 1) {
        const profile = path.join(scratch, `${network.replace(' ', '')}-${i}`);
        const browser = await launch(profile);
        try {
          const visit = await openPhone(browser, network, log);
          await visit.page.goto(url);
          const { shown, answered } = await firstFrameAndMenuTap(visit.page, 180);
          const figures = { shown, answered, bytesShown: await visit.bytesBefore(shown),
                            bytesAnswered: await visit.bytesBefore(answered) };
          // Everything the page asks for in its first minute on the menu.
          await until('the service worker to hold the game', 240,
            () => visit.page.evaluate(() => document.body.dataset.offline === 'ready'));
          await new Promise((resolve) => setTimeout(resolve, 3000));
          figures.bytesAll = visit.bytesAll();
          cold.push(figures);
          console.log(`  ${network} load ${i + 1}: first frame ${seconds(shown)}, menu tap ${seconds(answered)}, ` +
                      `${kilobytes(figures.bytesShown)} / ${kilobytes(figures.bytesAnswered)} / ` +
                      `${kilobytes(figures.bytesAll)}`);
          await visit.page.close();
          const again = await openPhone(browser, 'offline', log);
          await again.page.goto(url);
          const second = await firstFrameAndMenuTap(again.page, 120);
          offline.push(second);
          console.log(`  offline second visit: first frame ${seconds(second.shown)}, menu tap ${seconds(second.answered)}`);
          await again.page.close();
        } finally {
          await browser.close();
        }
      }
      rows.push([`${network}, ${CPU_SLOWDOWN}x CPU`, median(cold.map((f) => f.shown)), median(cold.map((f) => f.answered)),
                 median(cold.map((f) => f.bytesShown)), median(cold.map((f) => f.bytesAnswered)),
                 median(cold.map((f) => f.bytesAll))]);
      rows.push([`  then offline`, median(offline.map((f) => f.shown)), median(offline.map((f) => f.answered)),
                 NaN, NaN, NaN]);
    }

    const browser = await launch(path.join(scratch, 'game'));
    let game;
    try {
      game = await scriptedGame(browser, url, log);
    } finally {
      await browser.close();
    }
    const sizes = downloadSizes(root);

    console.log('');
    console.log(`| (medians of ${loads}) | first drawn frame | menu takes a tap | bytes before first frame | ` +
                'bytes before menu tap | bytes in all |');
    console.log('|---|---|---|---|---|---|');
    for (const [name, shown, answered, b1, b2, b3] of rows) {
      console.log(`| ${name} | ${seconds(shown)} | ${seconds(answered)} | ${kilobytes(b1)} | ${kilobytes(b2)} | ` +
                  `${kilobytes(b3)} |`);
    }
    console.log('');
    console.log(`download in all: ${kilobytes(sizes.brotli)} brotli, ${kilobytes(sizes.gzip)} gzip`);
    const long = game.gaps.filter((g) => g > 100);
    console.log(`scripted game at ${CPU_SLOWDOWN}x CPU: ${game.gaps.length} frames, ${long.length} gaps over 100 ms` +
                (long.length ? ` (worst ${Math.round(Math.max(...long))} ms)` : ''));
    // For scripts/web-figures.sh's comparison with the desktop.
    console.log(`menu_logic_ms ${game.menuLogic.toFixed(4)}`);
    console.log(`game_logic_ms ${game.gameLogic.toFixed(4)}`);
    console.log(`touch to changed frame: median ${Math.round(median(game.touches))} ms, worst ` +
                `${Math.round(Math.max(...game.touches))} ms (${game.touches.length} touches)`);
  } finally {
    server.close();
    log.end();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`figures failed: ${error.message}`);
    process.exit(1);
  });
}

module.exports = { serveCompressed, scriptedGame, median, CPU_SLOWDOWN };
