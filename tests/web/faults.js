#!/usr/bin/env node
// The browser build as an installed, offline game, and the faults a phone's
// network and browser bring, each in a headless chromium of its own kind:
//
// - Chromium's installability check finds nothing to object to; once the
//   service worker has the game, a visit without a network reaches the menu;
//   and a new build on the server is announced as ready for the next start,
//   its cache replacing the old one.
// - A download that fails and one that arrives short each stop before the
//   program starts, say what happened and offer Try again, which starts the
//   game once the network answers again.
// - IndexedDB refused: the page says once that settings will not be kept,
//   and the game plays on; on a 3x screen the canvas gets two pixels per CSS
//   pixel, no more.
//
// Every wait is a condition with a deadline; nothing here is random.
// Usage: faults.js <web build folder> <output folder>
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {
  PLAY_BUTTON, expectedFailures, pictures, serve, launch, openPage, check, until, screenOf, tap, tapUntil, toMenu,
} = require('./lib');

const [root, out] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: faults.js <web build folder> <output folder>');
  process.exit(2);
}

const NOT_KEPT = 'Settings will not be kept in this browser';
const build = JSON.parse(fs.readFileSync(path.join(root, 'snapmaw-files.json'), 'utf8'));

// Offline, the service worker answers the parts of a song that the page's
// <audio> asks for (Range requests) from its cache, byte for byte, and the
// menu's song plays once the player has touched the page.
async function offlineSongs(page) {
  const song = Object.keys(build).find((name) => build[name].streams);
  const whole = fs.readFileSync(path.join(root, song));
  const size = whole.length;
  const cases = [
    { range: 'bytes=0-99', from: 0, to: 99 },
    { range: `bytes=${size - 100}-`, from: size - 100, to: size - 1 },
    { range: 'bytes=-64', from: size - 64, to: size - 1 },
    { range: `bytes=1000-${size + 5000}`, from: 1000, to: size - 1 },
    { range: `bytes=${size}-`, status: 416 },
  ];
  // The range past the end is refused on purpose.
  expectedFailures.push(new RegExp(`HTTP 416: .*/${song.replace(/\./g, '\\.')}$`));
  for (const { range, from, to, status } of cases) {
    const answer = await page.evaluate(async (name, asked) => {
      const response = await fetch(name, { headers: { Range: asked } });
      return { status: response.status, contentRange: response.headers.get('Content-Range'),
               bytes: Array.from(new Uint8Array(await response.arrayBuffer())) };
    }, song, range);
    const want = status || 206;
    const wantRange = status ? `bytes */${size}` : `bytes ${from}-${to}/${size}`;
    if (answer.status !== want || answer.contentRange !== wantRange ||
        (!status && !Buffer.from(answer.bytes).equals(whole.subarray(from, to + 1)))) {
      throw new Error(`offline, "${range}" of ${song} is answered ${answer.status} ${answer.contentRange} ` +
                      `with ${answer.bytes.length} bytes`);
    }
  }
  console.log('offline, the service worker answers a song\'s ranges from its cache');

  await tap(page, 320, 40);
  await until('the menu\'s song to play offline', 60, () => page.evaluate(() => {
    const songs = Module.snapmawSongs ? Object.values(Module.snapmawSongs.all) : [];
    return songs.some((song) => song.wanted && !song.audio.error && song.audio.currentTime > 0.2);
  }));
  console.log('offline, the menu\'s song plays');
}

async function installedAndOffline(browser, url, log, site) {
  const page = await openPage(browser, url, log);
  await toMenu(page, 'faults_01_menu');
  await until('the service worker to hold the game', 120,
    () => page.evaluate(() => document.body.dataset.offline === 'ready'));
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length > 0) {
    throw new Error(`chromium will not install the game: ${installabilityErrors.map((e) => e.errorId).join(', ')}`);
  }
  console.log('chromium finds nothing against installing the game');

  // No network at all: the page, the program and its data come from the
  // service worker's cache.
  await page.setOfflineMode(true);
  await page.reload();
  await toMenu(page, 'faults_02_menu_offline');
  const controlled = await page.evaluate(() => Boolean(navigator.serviceWorker.controller));
  if (!controlled) throw new Error('the offline page is not served by the service worker');
  console.log('offline, the second visit reaches the menu');
  await offlineSongs(page);

  // A new build: its service worker differs (here only in its version). It
  // goes onto the server once the page has started under the old one (the
  // browser looks for a new worker in its own time too, and one found before
  // the page starts is simply the page's own version).
  await page.setOfflineMode(false);
  const worker = path.join(site, 'sw.js');
  const oldVersion = /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(worker, 'utf8'))[1];
  const newVersion = oldVersion.split('').reverse().join('');
  await page.reload();
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(oldVersion, newVersion));
  await toMenu(page, 'faults_03_menu_updated');
  await until('the word that a new version is ready', 120, () => page.evaluate(() =>
    /A new version is ready/.test(document.body.dataset.notices || '')));
  const caches = await page.evaluate(() => caches.keys());
  if (caches.join() !== `snapmaw-${newVersion}`) throw new Error(`after the update the caches are ${caches.join(', ')}`);
  console.log('a new build is announced, and its cache replaces the old one');
  await page.close();
}

// A download broken while `broken` holds, then whole again.
const splashPackage = Object.keys(build).find((name) => build[name].package === 'splash');
const FAULTS = [
  { file: splashPackage, fault: 'fails', says: /content-splash\.[0-9a-f]+\.data could not be downloaded/ },
  { file: 'snapmaw.wasm', fault: 'arrives short', says: /snapmaw\.wasm arrived incomplete/ },
];

async function brokenDownload(browser, url, log, { file, fault, says }) {
  const context = await browser.createBrowserContext();
  let broken = true;
  expectedFailures.push(new RegExp(`request failed .*/${file.replace(/\./g, '\\.')}$`));
  const page = await openPage(context, url, log, async (p) => {
    await p.setRequestInterception(true);
    p.on('request', async (request) => {
      if (!broken || !request.url().endsWith(`/${file}`)) {
        await request.continue();
      } else if (fault === 'fails') {
        await request.abort('failed');
      } else {
        const whole = fs.readFileSync(path.join(root, file));
        await request.respond({ status: 200, contentType: 'application/octet-stream',
                                body: whole.subarray(0, Math.floor(whole.length / 2)) });
      }
    });
  });
  const name = `faults_${file.split('.')[0]}_${fault.replace(' ', '_')}`;
  await until('Try again', 60, () => page.evaluate(() => {
    const retry = document.getElementById('retry');
    return document.body.dataset.screen === 'failed' && getComputedStyle(retry).display !== 'none' &&
      retry.textContent === 'Try again';
  }));
  const said = await page.evaluate(() => document.getElementById('status').textContent);
  fs.writeFileSync(path.join(out, `${name}.png`), await page.screenshot({ type: 'png' }));
  if (!says.test(said)) throw new Error(`when ${file} ${fault}, the page says: ${said}`);
  if (await page.evaluate(() => Boolean(window.Module && Module.calledRun))) {
    throw new Error(`the program started although ${file} ${fault}`);
  }
  console.log(`when ${file} ${fault} the page says so: ${said}`);

  broken = false;
  await page.click('#retry');
  await toMenu(page, `${name}_retried`);
  console.log('Try again, with the network back, reaches the menu');
  await context.close();
}

async function storageRefused(browser, url, log) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, url, log, async (p) => {
    await p.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await p.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = function () {
        throw new DOMException('refused by the test', 'SecurityError');
      };
    });
  });
  await toMenu(page, 'faults_04_menu_no_storage');
  await until('the notice that settings are not kept', 30, () => page.evaluate((text) =>
    document.getElementById('notice').textContent === text && document.body.dataset.notices === text, NOT_KEPT));
  console.log(`without IndexedDB the page says: ${NOT_KEPT}`);

  // At most two pixels per CSS pixel (fewer where frames run long, as they
  // may on a busy machine), never fewer than one, the page's shape kept.
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const ratio = size[0] / 360;
  if (ratio > 2 || ratio < 1 || Math.abs(size[1] - 640 * ratio) > 2) {
    throw new Error(`at 3 pixels per CSS pixel the canvas is ${size.join(' x ')}`);
  }
  console.log(`at 3 pixels per CSS pixel the canvas has ${size.join(' x ')} pixels`);

  // Multi-player is on in a new browser: Play leads to the players' choice.
  await tapUntil(page, 'the players\' choice', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'players');
  fs.writeFileSync(path.join(out, 'faults_05_players_no_storage.png'), await page.screenshot({ type: 'png' }));
  const notices = await page.evaluate(() => document.body.dataset.notices);
  if (notices !== NOT_KEPT) throw new Error(`the page's notices: ${notices}`);
  console.log('and the game plays');
  await context.close();
}

async function main() {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  pictures.folder = out;
  const log = fs.createWriteStream(path.join(out, 'browser.log'));
  // The site is a copy of the build, so that the test can put a new build on it.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-site-'));
  fs.cpSync(path.resolve(root), site, { recursive: true, filter: (from) => !/CMakeFiles|\/res$|\.stamp$/.test(from) });
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-web-'));
  let browser = null;
  try {
    browser = await launch(profile);
    await installedAndOffline(browser, url, log, site);
    for (const fault of FAULTS) await brokenDownload(browser, url, log, fault);
    await storageRefused(browser, url, log);
    check();
    console.log(`faults: 1 passed, 0 failed (${pictures.count} pictures in ${out})`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    log.end();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(site, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`FAILED: ${error.message}`);
  console.error(`pictures and the browser's log: ${out}`);
  process.exit(1);
});
