#!/usr/bin/env node
// The browser build on a phone (412 x 823 CSS px at 1.75 device pixels,
// touch only) through what a phone does to a game, in one headless chromium:
//
// - The WebGL context is taken away in a game after a tooth went down
//   (WEBGL_lose_context): the page says "Restoring…" and the game waits; given
//   back, the picture is the game's again, with the same teeth down, and the
//   game goes on to the bite. The page is never reloaded.
// - The bite gives one short buzz through navigator.vibrate (replaced by one
//   that notes its calls); once the player switches Vibration off in the
//   options, a bite gives none.
// - Turned to landscape, the phone is asked to be held upright instead of the
//   game shrinking below readable sizes (a computer's window as low is not);
//   a tablet's landscape is high enough and shows the game; upright again,
//   the game goes on.
//
// Every wait is a condition with a deadline; which tooth bites is the
// game's own draw, so the test plays on until the context was lost in a game.
// Usage: phone.js <web build folder> <output folder>
'use strict';

const fs = require('fs');
const path = require('path');
const { PNG } = require('pngjs');
const {
  PLAY_BUTTON, OPTIONS_BUTTON, OPTIONS_BACK, OPTION_MULTIPLAYER, MULTIPLAYER_ON, GAME, DECISION, DECISION_MENU_BUTTON, TEETH,
  expectedFailures, pictures, launch, openPage, until, screenOf, framesOf, frames, look, shows,
  tapUntil, toMenu, openOptions, playToBite, place, browserTest,
} = require('./lib');

const PHONE = { width: 412, height: 823, deviceScaleFactor: 1.75, hasTouch: true, isMobile: true };
// The options' fifth row, offered where the browser can vibrate.
const OPTION_VIBRATION = [320, 710];
const VIBRATION_SWITCH = [500, 690];
const DECISION_AGAIN_BUTTON = [320, 640];
// The longest buzz that still counts as short.
const SHORT_BUZZ = 200;
// The game's smallest words and touch target, in units of its 960-unit
// height (the options' second lines, the player selection's Back button),
// and the least CSS size a phone's accessibility guides ask of them.
const SMALLEST_WORDS = 21.6;
const SMALLEST_TARGET = 60;
const LEAST_WORDS_CSS = 12;
const LEAST_TARGET_CSS = 40;

// Chromium says so when a page loses its context on purpose; no fault.
expectedFailures.push(/CONTEXT_LOST_WEBGL: loseContext: context lost/);

const buzzes = (page) => page.evaluate(() => window.snapmawBuzzes.slice());
const shown = (page, id) => page.evaluate((which) => {
  const element = document.getElementById(which);
  return getComputedStyle(element).display !== 'none' ? element.textContent : null;
}, id);

// Switches an option off on the options screen; answers once it shows off.
async function switchOff(page, name, where, switchAt) {
  await tapUntil(page, `${name} off`, 60, where, async () =>
    (await look(page, `phone_${name}_off`, [switchAt]))[0] === 'grey');
}

// The mean difference of two same-sized screenshots' colour channels over
// the game's lower part (reference rows from `top` down): the lower jaw, its
// teeth, the words and the backdrop, which stay still while the head sways.
async function lowerDifference(page, a, b, top) {
  const x = PNG.sync.read(a);
  const y = PNG.sync.read(b);
  if (x.width !== y.width || x.height !== y.height) return 255;
  const from = await place(page, 0, top);
  const to = await place(page, 640, 960);
  const [left, right] = [Math.ceil(from.x * from.ratio), Math.floor(to.x * to.ratio)];
  const [upper, lower] = [Math.ceil(from.y * from.ratio), Math.floor(to.y * to.ratio)];
  let sum = 0;
  for (let row = upper; row < lower; row += 1) {
    for (let column = left; column < right; column += 1) {
      const i = (row * x.width + column) * 4;
      for (let c = 0; c < 3; c += 1) sum += Math.abs(x.data[i + c] - y.data[i + c]);
    }
  }
  return sum / (3 * (right - left) * (lower - upper));
}

// Whether exactly the teeth `down` show the gum's green where they stood.
// The fly may sit on a tooth for a while, so this is waited for.
async function teethDown(page, name, down) {
  await until(`teeth ${down.join(', ')} down and no other`, 30, async () => {
    const names = await look(page, name, TEETH);
    return names.every((colour, i) => (colour === 'green') === down.includes(i));
  });
}

// In a game with the teeth `down` down: the context goes and comes back.
async function loseAndRestore(page, down) {
  await frames(page, 5);
  await teethDown(page, 'phone_04_before_loss', down);
  const before = fs.readFileSync(path.join(pictures.folder, 'phone_04_before_loss.png'));
  await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl');
    window.snapmawLoseContext = gl.getExtension('WEBGL_lose_context');
    window.snapmawLoseContext.loseContext();
  });
  await until('Restoring…', 30, async () => (await shown(page, 'restoring')) === 'Restoring…');
  fs.writeFileSync(path.join(pictures.folder, 'phone_05_restoring.png'), await page.screenshot({ type: 'png' }));
  const stopped = await framesOf(page);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  if ((await framesOf(page)) !== stopped) throw new Error('the game ran on without its context');
  console.log('the context lost, the page says Restoring… and the game waits');

  await page.evaluate(() => window.snapmawLoseContext.restoreContext());
  await until('the game drawn again', 60, async () => (await shown(page, 'restoring')) === null);
  await frames(page, 5);
  await teethDown(page, 'phone_06_restored', down);
  const after = fs.readFileSync(path.join(pictures.folder, 'phone_06_restored.png'));
  // Below the swaying head only the fly moves; a picture without its
  // textures, models or words differs by far more.
  const changed = await lowerDifference(page, before, after, 720);
  console.log(`the picture before the loss and after the restoring differ by ${changed.toFixed(2)} levels`);
  if (changed > 2) throw new Error(`the restored picture differs from the one before by ${changed.toFixed(1)} levels`);
  if (!(await shows(page, 'phone_06_restored', GAME))) throw new Error('the restored picture is not the game');
  // A page loaded again would have forgotten the test's own variable.
  if (!(await page.evaluate(() => Boolean(window.snapmawLoseContext)))) throw new Error('the page was loaded again');
  console.log(`restored in place, teeth ${down.join(', ')} still down`);
}

browserTest('phone', async (session) => {
  session.browser = await launch(session.profile);
  const page = await openPage(session.browser, session.url, session.log, async (p) => {
    await p.setViewport(PHONE);
    await p.evaluateOnNewDocument(() => {
      window.snapmawBuzzes = [];
      Navigator.prototype.vibrate = function (pattern) {
        window.snapmawBuzzes.push(pattern);
        return true;
      };
    });
  });
  await toMenu(page, 'phone_01_menu');
  // A game for one, and the options' fifth row.
  await openOptions(page, 'phone_02_options', MULTIPLAYER_ON);
  if ((await look(page, 'phone_02_options', [VIBRATION_SWITCH]))[0] !== 'green') {
    throw new Error('the options offer no Vibration switch, or it is not on');
  }
  await switchOff(page, 'multiplayer', OPTION_MULTIPLAYER, MULTIPLAYER_ON[0]);
  await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');
  await tapUntil(page, 'a game', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'game');

  // Games until one had a tooth down before the bite.
  let restored = false;
  for (let game = 1; !restored; game += 1) {
    if (game > 6) throw new Error('six games bit at their first tooth');
    await until('the open jaw', 120, () => shows(page, `phone_03_game${game}`, GAME));
    await page.evaluate(() => { window.snapmawBuzzes = []; });
    await playToBite(page, `phone_03_game${game}`, async (down) => {
      if (!restored) await loseAndRestore(page, down);
      restored = true;
    });
    await until('the decision screen', 120, async () => (await screenOf(page)) === 'decision');
    const calls = await buzzes(page);
    if (calls.length !== 1 || !(calls[0] > 0 && calls[0] <= SHORT_BUZZ)) {
      throw new Error(`the bite called navigator.vibrate with ${JSON.stringify(calls)}`);
    }
    console.log(`the bite buzzed once, for ${calls[0]} ms`);
    if (!restored) {
      await tapUntil(page, 'another game', 60, DECISION_AGAIN_BUTTON, async () => (await screenOf(page)) === 'game');
    }
  }

  // Vibration off: the next bite is silent to the hand.
  await tapUntil(page, 'the menu', 60, DECISION_MENU_BUTTON, async () => (await screenOf(page)) === 'menu');
  await tapUntil(page, 'the options', 60, OPTIONS_BUTTON, async () => (await screenOf(page)) === 'options');
  await until('the options\' switches', 60, () => shows(page, 'phone_07_options', [[...VIBRATION_SWITCH, 'green']]));
  await switchOff(page, 'vibration', OPTION_VIBRATION, VIBRATION_SWITCH);
  await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');
  await tapUntil(page, 'a game', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'game');
  await until('the open jaw', 120, () => shows(page, 'phone_08_game', GAME));
  await page.evaluate(() => { window.snapmawBuzzes = []; });
  await playToBite(page, 'phone_08_game');
  await until('the decision screen', 120, async () => (await screenOf(page)) === 'decision');
  await until('the decision\'s buttons', 60, () => shows(page, 'phone_09_decision', DECISION));
  if ((await buzzes(page)).length !== 0) throw new Error('with Vibration off the bite still buzzed');
  console.log('with Vibration off the bite does not buzz');

  // Landscape on the phone: too low for the game's smallest sizes.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
  await until('Turn your phone upright', 30, async () => (await shown(page, 'upright')) === 'Turn your phone upright');
  fs.writeFileSync(path.join(pictures.folder, 'phone_10_landscape.png'), await page.screenshot({ type: 'png' }));
  console.log('turned to landscape, the phone is asked to be held upright');

  // A computer's browser window as low, played with a mouse, is never asked
  // (changing the kind of pointer needs a page of its own).
  const computer = await openPage(session.browser, session.url, session.log, (p) =>
    p.setViewport({ width: 1280, height: 600, deviceScaleFactor: 1, hasTouch: false, isMobile: false }));
  await toMenu(computer, 'phone_11_computer');
  if ((await shown(computer, 'upright')) !== null) throw new Error('a computer\'s low window was asked to turn');
  await computer.close();
  await page.bringToFront();
  console.log('a computer\'s low window shows the game');

  // A tablet's landscape is high enough: the game, its sizes kept.
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
                           isLandscape: true });
  await until('the request gone', 30, async () => (await shown(page, 'upright')) === null);
  await until('the decision on the tablet', 60, () => shows(page, 'phone_12_tablet', DECISION));
  const gameHeight = await page.evaluate(() => Math.min(innerHeight, innerWidth * 3 / 2));
  const words = SMALLEST_WORDS * gameHeight / 960;
  const target = SMALLEST_TARGET * gameHeight / 960;
  if (words < LEAST_WORDS_CSS || target < LEAST_TARGET_CSS) {
    throw new Error(`on the tablet the smallest words are ${words} CSS px and the smallest target ${target}`);
  }
  console.log(`on a tablet's landscape the game shows, its smallest words ${words.toFixed(1)} CSS px, ` +
              `its smallest target ${target.toFixed(1)} CSS px`);

  // Upright again: the game goes on.
  await page.setViewport(PHONE);
  await until('the request gone', 30, async () => (await shown(page, 'upright')) === null);
  await tapUntil(page, 'the menu', 60, DECISION_MENU_BUTTON, async () => (await screenOf(page)) === 'menu');
  console.log('upright again, the game goes on');
});
