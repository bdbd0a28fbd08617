#!/usr/bin/env node
// Plays the browser build in Debian's chromium, headless, as a phone: a
// 360 x 640 page at two device pixels per CSS pixel, touch only. The page
// comes from a static server of the test's own on a free port.
//
// The menu appears; Options switches multi-player off, which survives a
// reload; Play then starts a game for one; the teeth are tapped one by one
// until the jaw snaps; the decision screen appears; and after a browser
// restart on the same profile the switch is still off. Screens are known
// by the page's data-screen attribute (set by the web host) and by colours
// at points of the 640 x 960 reference screen, as the desktop plays do.
// A page error, a failed request or a WebGL error fails the test. Every
// wait is a condition with a deadline.
//
// Usage: play.js <web build folder> <output folder>
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const [root, out] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: play.js <web build folder> <output folder>');
  process.exit(2);
}

// ---- What the plays look for (reference-screen points and colours) --------
const MENU = [[335, 672, 'green'], [335, 784, 'blue']];
const PLAY_BUTTON = [460, 672];
const OPTIONS_BUTTON = [460, 784];
const OPTION_MULTIPLAYER = [320, 490];
const OPTIONS_BACK = [320, 860];
const MULTIPLAYER_ON = [[500, 470, 'green'], [510, 370, 'green']];
const MULTIPLAYER_OFF = [[500, 470, 'other'], [510, 370, 'green']];
const GAME = [[320, 200, 'green'], [320, 300, 'green'], [320, 700, 'red']];
const BITE_POINTS = [[320, 700], [320, 800]];
const DECISION = [[150, 640, 'green'], [150, 750, 'orange']];
const TEETH = [[451, 531], [444, 601], [425, 694], [413, 782], [390, 879],
               [250, 879], [227, 782], [215, 694], [196, 601], [189, 531]];

// The same names for colours as tests/e2e/lib.sh gives.
function colourName(r, g, b) {
  if (r + g + b < 120) return 'dark';
  if (r > 215 && g > 215 && b > 215) return 'white';
  if (g > r + 40 && g > b + 20) return 'green';
  if (r > g + 40 && b > g + 40) return 'purple';
  if (b > r + 40 && b > g + 20) return 'blue';
  if (r > 180 && g > 150 && b < 110) return 'yellow';
  if (r > 170 && g > 80 && g < 170 && b < 90) return 'orange';
  if (r > g + 60 && r > b + 60) return 'red';
  return 'other';
}

// ---- The static server ------------------------------------------------------
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(path.resolve(folder) + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- The browser --------------------------------------------------------------
const failures = [];
let shots = 0;

async function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--no-first-run', '--no-default-browser-check'],
  });
}

async function openPage(browser, url, log) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  // A song dropped while it loads, or a reload, cancels a request; that is no fault.
  page.on('requestfailed', (request) => {
    const reason = request.failure() ? request.failure().errorText : '';
    if (!request.url().startsWith('blob:') && reason !== 'net::ERR_ABORTED') {
      failures.push(`request failed (${reason}): ${request.url()}`);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400) failures.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  page.on('console', (message) => {
    const text = message.text();
    log.write(`console.${message.type()}: ${text}\n`);
    if (/WebGL.*(INVALID|error|lost)|GL_INVALID|GL ERROR/i.test(text)) failures.push(`WebGL: ${text}`);
  });
  await page.goto(url);
  return page;
}

function check() {
  if (failures.length > 0) throw new Error(failures.join('\n'));
}

async function until(what, seconds, condition) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    check();
    const result = await condition();
    if (result) return result;
    if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const screenOf = (page) => page.evaluate(() => document.body.dataset.screen);
const framesOf = (page) => page.evaluate(() => (window.Module && Module._snapmaw_frames ? Module._snapmaw_frames() : 0));

// Where a reference-screen point lies on the page, in CSS pixels: the game
// keeps 2 : 3 in the middle of the canvas, which fills the page.
async function place(page, x, y) {
  const { width, height, ratio } = await page.evaluate(() => ({
    width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio }));
  const W = Math.round(width * ratio);
  const H = Math.round(height * ratio);
  let w = Math.floor(H * 2 / 3);
  let h = H;
  if (w > W) {
    w = W;
    h = Math.floor(W * 3 / 2);
  }
  const left = Math.floor((W - w) / 2);
  const top = H - h - Math.floor((H - h) / 2);
  return { x: (left + x * w / 640) / ratio, y: (top + y * h / 960) / ratio, ratio };
}

// A picture of the page; answers the colour names at reference points.
async function look(page, name, points) {
  const bytes = await page.screenshot({ type: 'png' });
  const file = path.join(out, `${name}.png`);
  fs.writeFileSync(file, bytes);
  shots += 1;
  const png = PNG.sync.read(Buffer.from(bytes));
  const names = [];
  for (const [x, y] of points) {
    const p = await place(page, x, y);
    const px = Math.round(p.x * p.ratio);
    const py = Math.round(p.y * p.ratio);
    const i = (py * png.width + px) * 4;
    names.push(colourName(png.data[i], png.data[i + 1], png.data[i + 2]));
  }
  return names;
}

async function shows(page, name, expected) {
  const names = await look(page, name, expected.map(([x, y]) => [x, y]));
  return expected.every(([, , colour], i) => names[i] === colour);
}

// A finger down at a reference point, held until the game has run two
// frames with it, then lifted.
async function tap(page, x, y) {
  const p = await place(page, x, y);
  const before = await framesOf(page);
  await page.touchscreen.touchStart(p.x, p.y);
  await until('two frames with the finger down', 30, async () => (await framesOf(page)) >= before + 2);
  await page.touchscreen.touchEnd();
}

// Taps until the condition holds (a screen's buttons wait for its entry).
async function tapUntil(page, what, seconds, [x, y], condition) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    await tap(page, x, y);
    const start = Date.now();
    while (Date.now() - start < 1500) {
      if (await condition()) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    check();
    if (Date.now() > deadline) throw new Error(`tapped for ${seconds} s and waited for ${what}`);
  }
}

async function toMenu(page, name) {
  await until('the splash or the menu', 120, async () => ['splash', 'menu'].includes(await screenOf(page)));
  await until('the menu', 120, async () => (await screenOf(page)) === 'menu');
  await until('the menu\'s buttons', 60, () => shows(page, name, MENU));
}

async function openOptions(page, name, switchShows) {
  await tapUntil(page, 'the options', 60, OPTIONS_BUTTON, async () => (await screenOf(page)) === 'options');
  await until(`multi-player ${switchShows === MULTIPLAYER_OFF ? 'off' : 'on'}`, 60,
    () => shows(page, name, switchShows));
}

async function main() {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const log = fs.createWriteStream(path.join(out, 'browser.log'));
  const server = await serve(path.resolve(root));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-web-'));
  let browser = null;
  try {
    console.log(`serving ${root} at ${url}`);
    browser = await launch(profile);
    let page = await openPage(browser, url, log);
    await toMenu(page, 'web_01_menu');
    console.log(`the menu shows (first frame ${await page.evaluate(() => document.body.dataset.firstFrame)} ms after load)`);

    // Multi-player off, through the options screen as a player does it.
    await openOptions(page, 'web_02_options', MULTIPLAYER_ON);
    const flushes = async () => Number(await page.evaluate(() => document.body.dataset.flushes || 0));
    const flushed = await flushes();
    await tapUntil(page, 'multi-player off', 60, OPTION_MULTIPLAYER, () => shows(page, 'web_03_multiplayer_off', MULTIPLAYER_OFF));
    await until('the settings written to IndexedDB', 60, async () => (await flushes()) > flushed);
    await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');
    console.log('multi-player is off and saved');

    await page.reload();
    await toMenu(page, 'web_04_menu_reloaded');
    await openOptions(page, 'web_05_options_reloaded', MULTIPLAYER_OFF);
    console.log('after a reload multi-player is still off');
    await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');

    // A game for one: Play leads straight to the crocodile.
    await tapUntil(page, 'a game', 60, PLAY_BUTTON, async () => ['game', 'players'].includes(await screenOf(page)));
    if ((await screenOf(page)) !== 'game') throw new Error('Play led to the player selection, not to a game for one');
    await until('the open jaw', 120, () => shows(page, 'web_06_game', GAME));

    // Tooth after tooth until the jaw snaps: a tooth that goes down shows
    // the gum's green where it stood; the bite shows the jaw's green over
    // the tongue.
    let bitten = false;
    for (let i = 0; i < TEETH.length && !bitten; i += 1) {
      const [x, y] = TEETH[i];
      await tapUntil(page, `tooth ${i} to go down or the bite`, 120, [x, y], async () => {
        if ((await screenOf(page)) === 'decision') {
          bitten = true;
          return true;
        }
        const names = await look(page, `web_07_tooth${i}`, [...BITE_POINTS, [x, y]]);
        if (names[0] === 'green' && names[1] === 'green') bitten = true;
        return bitten || names[2] === 'green';
      });
      console.log(bitten ? `the jaw snapped at tooth ${i}` : `tooth ${i} went down`);
    }
    await until('the decision screen', 120, async () => (await screenOf(page)) === 'decision');
    await until('the decision\'s buttons', 60, () => shows(page, 'web_08_decision', DECISION));
    fs.copyFileSync(path.join(out, 'web_08_decision.png'), path.join(out, 'page.png'));
    console.log('the decision screen shows');

    // The switch outlives the browser itself.
    await browser.close();
    browser = await launch(profile);
    page = await openPage(browser, url, log);
    await toMenu(page, 'web_09_menu_restarted');
    await openOptions(page, 'web_10_options_restarted', MULTIPLAYER_OFF);
    console.log('after a browser restart multi-player is still off');
    check();
    console.log(`1 passed, 0 failed (${shots} pictures in ${out})`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    log.end();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`FAILED: ${error.message}`);
  console.error(`pictures and the browser's log: ${out}`);
  process.exit(1);
});
