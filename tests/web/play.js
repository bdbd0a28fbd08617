#!/usr/bin/env node
// Plays the browser build in Debian's chromium, headless, as a phone: a
// 360 x 640 page at two device pixels per CSS pixel, touch only. The page
// comes from a static server of the test's own on a free port.
//
// The menu appears and, left alone, runs its slow ambient motion on a timer
// (data-pace), not on every animation frame, and a touch on it is answered
// on the next animation frame; Options switches multi-player off, which survives a
// reload; Play then starts a game for one; the teeth are tapped one by one
// until the jaw snaps; the decision screen appears; turned to landscape the
// page keeps the game's shape; Quit ends the game on the page; and after a
// browser restart on the same profile the switch is still off. Screens are known
// by the page's data-screen attribute (set by the web host) and by colours
// at points of the 640 x 960 reference screen, as the desktop plays do.
// A page error, a failed request or a WebGL error fails the test. Every
// wait is a condition with a deadline.
//
// Usage: play.js <web build folder> <output folder>
'use strict';

const fs = require('fs');
const path = require('path');
const {
  PLAY_BUTTON, OPTION_MULTIPLAYER, OPTIONS_BACK, MULTIPLAYER_ON, MULTIPLAYER_OFF, GAME,
  DECISION, DECISION_MENU_BUTTON, QUIT_BUTTON, launch, openPage, until, screenOf, framesOf, look, shows,
  tap, tapUntil, place,
  toMenu, openOptions, playToBite, browserTest,
} = require('./lib');

// The idle menu's frames come from a timer at the game's ambient rate; a
// finger down brings the game back to animation frames at once: the frame
// that sees it runs in the first animation frame after the touch, not when
// the timer would have come.
async function idlePace(page) {
  const pace = () => page.evaluate(() => document.body.dataset.pace);
  await until('the idle menu paced by its timer', 30, async () => (await pace()) === 'timer');
  // The timer keeps running frames (however fast this machine runs them).
  const before = await framesOf(page);
  const started = Date.now();
  await until('the idle menu\'s timer to run frames', 30, async () => (await framesOf(page)) >= before + 5);
  const rate = ((await framesOf(page)) - before) / ((Date.now() - started) / 1000);
  console.log(`the idle menu runs about ${rate.toFixed(1)} frames a second on its timer`);
  if ((await pace()) !== 'timer') throw new Error('the idle menu left its timer without a touch');

  // Above the buttons, below the title: a touch that presses nothing.
  const p = await place(page, 320, 420);
  const touched = await framesOf(page);
  await page.touchscreen.touchStart(p.x, p.y);
  const answer = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
    resolve({ pace: document.body.dataset.pace, frames: Module._snapmaw_frames() }))));
  await page.touchscreen.touchEnd();
  if (answer.pace !== 'frames' || !(answer.frames > touched)) {
    throw new Error(`after a touch the next animation frame found the loop on ${answer.pace}, ` +
                    `${answer.frames - touched} frames run`);
  }
  await until('the menu paced by its timer again', 30, async () => (await pace()) === 'timer');
  if ((await screenOf(page)) !== 'menu') throw new Error('a touch beside the buttons left the menu');
  console.log('a touch on the idle menu ran the game on the next animation frame');
}

browserTest('play', async (session) => {
  const { root, out, url, log } = session;
  console.log(`serving ${root} at ${url}`);
  session.browser = await launch(session.profile);
  let page = await openPage(session.browser, url, log);
  await toMenu(page, 'web_01_menu');
  // The page as a phone shows it, for the README.
  fs.copyFileSync(path.join(out, 'web_01_menu.png'), path.join(out, 'page.png'));
  console.log(`the menu shows (first frame ${await page.evaluate(() => document.body.dataset.firstFrame)} ms after load)`);
  await idlePace(page);

  // Multi-player off, through the options screen as a player does it.
  await openOptions(page, 'web_02_options', MULTIPLAYER_ON);
  const flushes = async () => Number(await page.evaluate(() => document.body.dataset.flushes || 0));
  const saving = () => page.evaluate(() => Boolean(window.Module && Module.snapmawSaving && Module.snapmawSaving()));
  const flushed = await flushes();
  // Every tap flips the switch, so it is tapped again only when, long after
  // the tap, the switch still shows on and no save has begun: the screen had
  // not yet taken presses. The switch's change and its save share a frame.
  const [switchAt] = MULTIPLAYER_ON;
  for (const deadline = Date.now() + 60000; ;) {
    await tap(page, ...OPTION_MULTIPLAYER);
    const start = Date.now();
    const after = await framesOf(page);
    const taken = () => until('the switch to move or a save', 60, async () => {
      if ((await flushes()) > flushed || (await saving())) return 'taken';
      if ((await look(page, 'web_03_multiplayer_tapped', [switchAt]))[0] !== 'green') return 'taken';
      return Date.now() - start > 5000 && (await framesOf(page)) >= after + 30 ? 'ignored' : false;
    });
    if ((await taken()) === 'taken') break;
    if (Date.now() > deadline) throw new Error('tapped the multi-player switch for 60 s and it never moved');
  }
  await until('multi-player off', 60, () => shows(page, 'web_03_multiplayer_off', MULTIPLAYER_OFF));
  await until('the settings written to IndexedDB completely', 60,
    async () => (await flushes()) > flushed && !(await saving()));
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

  // Tooth after tooth until the jaw snaps.
  await playToBite(page, 'web_07');
  await until('the decision screen', 120, async () => (await screenOf(page)) === 'decision');
  await until('the decision\'s buttons', 60, () => shows(page, 'web_08_decision', DECISION));
  console.log('the decision screen shows');

  // Turned to landscape on a screen tall enough for the game's smallest
  // words and buttons (a phone's is not; phone.js shows what it says): the
  // canvas takes the new size at the screen's pixel density, and the
  // phone's 2 : 3 stands in the middle of the backdrop's dark green.
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
                           isLandscape: true });
  await until('the canvas at 1280 x 720 pixels', 60, () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return canvas.width === 1280 && canvas.height === 720;
  }));
  await until('the decision screen letterboxed', 60, async () => {
    const [left, right] = await look(page, 'web_09_landscape', [[-150, 480], [790, 480]]);
    return left === 'dark' && right === 'dark' && (await shows(page, 'web_09_landscape', DECISION));
  });
  console.log('turned to landscape, the game keeps its shape in the middle');

  // Back to the menu and Quit: the page says goodbye and offers another go.
  await tapUntil(page, 'the menu', 60, DECISION_MENU_BUTTON, async () => (await screenOf(page)) === 'menu');
  await tapUntil(page, 'the goodbye', 60, QUIT_BUTTON, async () => ['quit', 'ended'].includes(await screenOf(page)));
  await until('the game to end', 60, async () => (await screenOf(page)) === 'ended');
  await until('the Play again button', 30, () => page.evaluate(() =>
    getComputedStyle(document.getElementById('again')).display !== 'none'));
  console.log('Quit ended the game on the page');

  // The switch outlives the browser itself.
  await session.browser.close();
  session.browser = await launch(session.profile);
  page = await openPage(session.browser, url, log);
  await toMenu(page, 'web_10_menu_restarted');
  await openOptions(page, 'web_11_options_restarted', MULTIPLAYER_OFF);
  console.log('after a browser restart multi-player is still off');
});
