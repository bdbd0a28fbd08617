// What the browser plays share: the static server, chromium, where the
// reference screen lies on the page, pictures and their colours, and taps.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

// ---- What the plays look for (reference-screen points and colours) --------
const MENU = [[335, 672, 'green'], [335, 776, 'blue']];
const PLAY_BUTTON = [460, 672];
const OPTIONS_BUTTON = [460, 776];
const QUIT_BUTTON = [460, 880];
const OPTION_MULTIPLAYER = [320, 490];
const OPTIONS_BACK = [320, 860];
const MULTIPLAYER_ON = [[500, 470, 'green'], [510, 370, 'green']];
const MULTIPLAYER_OFF = [[500, 470, 'grey'], [510, 370, 'green']];
const GAME = [[320, 200, 'green'], [320, 300, 'green'], [320, 700, 'red']];
const BITE_POINTS = [[320, 700], [320, 800]];
const DECISION = [[150, 640, 'green'], [150, 750, 'orange']];
const DECISION_MENU_BUTTON = [320, 860];
// The teeth's touch points (0..9), "x y" a line, as the desktop build writes
// them from the crocodile's pose (build/tests/tooth-points.txt unless the
// test names the file).
const TOOTH_POINTS_FILE = process.env.SNAPMAW_TOOTH_POINTS ||
  path.join(__dirname, '..', '..', 'build', 'tests', 'tooth-points.txt');
const TEETH = fs.readFileSync(TOOTH_POINTS_FILE, 'utf8').trim().split('\n')
  .map((line) => line.trim().split(/\s+/).map(Number));

// The same names for colours as tests/e2e/lib.sh gives, and grey besides: the
// off switch's own colour, slightly bluish, which a green switch fading
// through it does not show (its green stays above its red).
function colourName(r, g, b) {
  if (r + g + b < 120) return 'dark';
  if (r > 215 && g > 215 && b > 215) return 'white';
  if (g > r + 40 && g > b + 20) return 'green';
  if (r > g + 40 && b > g + 40) return 'purple';
  if (b > r + 40 && b > g + 20) return 'blue';
  if (r > 180 && g > 150 && b < 110) return 'yellow';
  if (r > 170 && g > 80 && g < 170 && b < 90) return 'orange';
  if (r > g + 60 && r > b + 60) return 'red';
  if (r + g + b > 330 && r + g + b < 560 && b >= r && g < r + 10 && b - r < 25) return 'grey';
  return 'other';
}

// ---- The static server ------------------------------------------------------
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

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
// Failures a test brings about itself (a download it breaks), by pattern.
const expectedFailures = [];
const fail = (text) => {
  if (!expectedFailures.some((pattern) => pattern.test(text))) failures.push(text);
};
const pictures = { folder: '.', count: 0 };

async function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--no-first-run', '--no-default-browser-check'],
  });
}

// A page of `browser` (or of a browser context) at `url`; `prepare`, when
// given, is called with the page before it is opened.
async function openPage(browser, url, log, prepare) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  if (prepare) await prepare(page);
  page.on('pageerror', (error) => fail(`page error: ${error.message}`));
  // A song dropped while it loads, or a reload, cancels a request; that is no fault.
  page.on('requestfailed', (request) => {
    const reason = request.failure() ? request.failure().errorText : '';
    if (!request.url().startsWith('blob:') && reason !== 'net::ERR_ABORTED') {
      fail(`request failed (${reason}): ${request.url()}`);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400) fail(`HTTP ${response.status()}: ${response.url()}`);
  });
  page.on('console', (message) => {
    const text = message.text();
    log.write(`console.${message.type()}: ${text}\n`);
    if (/WebGL.*(INVALID|error|lost)|GL_INVALID|GL ERROR/i.test(text)) fail(`WebGL: ${text}`);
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
  fs.writeFileSync(path.join(pictures.folder, `${name}.png`), bytes);
  pictures.count += 1;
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

// A few frames of the game, however long they take.
async function frames(page, count) {
  const before = await framesOf(page);
  await until(`${count} frames`, 30, async () => (await framesOf(page)) >= before + count);
}

// Whether the screen shows the expected colours on two pictures a few frames
// apart, so that content passing by (a fade, a slide) is not taken for it.
async function shows(page, name, expected) {
  const points = expected.map(([x, y]) => [x, y]);
  const match = (names) => expected.every(([, , colour], i) => names[i] === colour);
  if (!match(await look(page, name, points))) return false;
  await frames(page, 3);
  return match(await look(page, name, points));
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
// A tap is repeated only after 1.5 s and ten frames both, so that slow
// frames do not bring a second tap before the game has seen the first.
async function tapUntil(page, what, seconds, [x, y], condition) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    await tap(page, x, y);
    const start = Date.now();
    const after = await framesOf(page);
    while (Date.now() - start < 1500 || (await framesOf(page)) < after + 10) {
      if (await condition()) return;
      check();
      if (Date.now() > deadline) break;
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

// Runs a browser program's cases, each `async (browser, url, log)`, in one
// chromium over the static server (serving `site`, the build folder unless
// given), with pictures and the browser's log in `out`; says `title: 1
// passed` at the end, or the failure and where to look, and exits 1.
async function runCases(title, root, out, cases, site) {
  try {
    fs.rmSync(out, { recursive: true, force: true });
    fs.mkdirSync(out, { recursive: true });
    pictures.folder = out;
    const log = fs.createWriteStream(path.join(out, 'browser.log'));
    const server = await serve(site || path.resolve(root));
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'snapmaw-web-'));
    let browser = null;
    try {
      browser = await launch(profile);
      for (const run of cases) await run(browser, url, log);
      check();
      console.log(`${title}: 1 passed, 0 failed (${pictures.count} pictures in ${out})`);
    } finally {
      if (browser) await browser.close().catch(() => {});
      server.close();
      log.end();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  } catch (error) {
    console.error(`FAILED: ${error.message}`);
    console.error(`pictures and the browser's log: ${out}`);
    process.exit(1);
  }
}

module.exports = {
  MENU, PLAY_BUTTON, OPTIONS_BUTTON, QUIT_BUTTON, OPTION_MULTIPLAYER, OPTIONS_BACK, MULTIPLAYER_ON, MULTIPLAYER_OFF,
  GAME, BITE_POINTS, DECISION, DECISION_MENU_BUTTON, TEETH, failures, expectedFailures, pictures, serve, launch, openPage, check, until,
  screenOf, framesOf, frames, place, look, shows, tap, tapUntil, toMenu, openOptions, runCases,
};

// Taps the teeth one after the other until the jaw snaps, as a player does: a
// tooth that goes down shows the gum's green where it stood; the bite shows
// the jaw's green over the tongue. `afterTooth`, when given, is called with
// the teeth down so far after each one that went down. Answers those teeth.
async function playToBite(page, name, afterTooth) {
  let bitten = false;
  const down = [];
  for (let i = 0; i < TEETH.length && !bitten; i += 1) {
    const [x, y] = TEETH[i];
    await tapUntil(page, `tooth ${i} to go down or the bite`, 120, [x, y], async () => {
      if ((await screenOf(page)) === 'decision') {
        bitten = true;
        return true;
      }
      const names = await look(page, `${name}_tooth${i}`, [...BITE_POINTS, [x, y]]);
      if (names[0] === 'green' && names[1] === 'green') bitten = true;
      return bitten || names[2] === 'green';
    });
    console.log(bitten ? `the jaw snapped at tooth ${i}` : `tooth ${i} went down`);
    if (!bitten) {
      down.push(i);
      if (afterTooth) await afterTooth(down);
    }
  }
  return down;
}

// A browser test run as `node <file> <web build folder> <output folder>`:
// the output folder emptied for its pictures and the browser's log, the
// build served on a free port, and a chromium profile of its own. `play` is
// given { root, out, url, log, profile } and keeps the browser it launches
// in `browser`, which is closed at the end (also on a failure); a failure
// names the output folder and ends the process with status 1.
function browserTest(name, play) {
  const [root, out] = process.argv.slice(2);
  if (!root || !out) {
    console.error(`usage: ${name}.js <web build folder> <output folder>`);
    process.exit(2);
  }
  const run = async () => {
    fs.rmSync(out, { recursive: true, force: true });
    fs.mkdirSync(out, { recursive: true });
    pictures.folder = out;
    const log = fs.createWriteStream(path.join(out, 'browser.log'));
    const server = await serve(path.resolve(root));
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'snapmaw-web-'));
    const session = { root, out, url, log, profile, browser: null };
    try {
      await play(session);
      check();
      console.log(`${name}: 1 passed, 0 failed (${pictures.count} pictures in ${out})`);
    } finally {
      if (session.browser) await session.browser.close().catch(() => {});
      server.close();
      log.end();
      fs.rmSync(session.profile, { recursive: true, force: true });
    }
  };
  run().catch((error) => {
    console.error(`FAILED: ${error.message}`);
    console.error(`pictures and the browser's log: ${out}`);
    process.exit(1);
  });
}

Object.assign(module.exports, { place, playToBite, browserTest });
