#!/usr/bin/env node
// The browser build's content in the order the screens need it: the
// program starts with the splash's package, the menu's follows, and the
// rest comes while the player is on the menu. Each case holds back or breaks
// the last package (the rest) in a browser context of its own:
//
// - held back: neither the rest nor a song is asked for before the menu
//   takes taps; the menu shows and reads nothing that is not yet here; Play
//   is answered, but the next screen waits with the page's "Loading… N %"
//   over the last picture, and follows once the package is let through; the
//   files the page asks for ahead (its preload links: the program, the list
//   and the splash's package) are the build's and each is downloaded once;
// - arriving short: the page says so and offers Try again over the game;
//   pressing it with the network back brings the package, and Play leads
//   on.
//
// Every wait is a condition with a deadline; nothing here is random.
// Usage: loading.js <web build folder> <output folder>
'use strict';

const fs = require('fs');
const path = require('path');
const { PLAY_BUTTON, openPage, until, screenOf, tapUntil, toMenu, runCases } = require('./lib');

const [root, out] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: loading.js <web build folder> <output folder>');
  process.exit(2);
}
const build = JSON.parse(fs.readFileSync(path.join(root, 'snapmaw-files.json'), 'utf8'));
const packages = Object.keys(build).filter((name) => build[name].package);
const rest = packages[packages.length - 1];

// What the page asks for ahead, while it is read: every name a file of the
// build, the first package the splash's.
const pageText = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
const preloaded = [...pageText.matchAll(/<link rel="preload"[^>]* href="([^"]+)"/g)].map((match) => match[1]);
for (const name of ['snapmaw.js', 'snapmaw.wasm', 'snapmaw-files.json', packages[0]]) {
  if (!preloaded.includes(name)) throw new Error(`the page does not ask ahead for ${name}: ${preloaded.join(', ')}`);
}
for (const name of preloaded) {
  if (!fs.existsSync(path.join(root, name)) || !(name in build || name === 'snapmaw-files.json')) {
    throw new Error(`the page asks ahead for ${name}, which is not a file of the build`);
  }
}

// Files read on a screen before their package had arrived (the splash may
// read ahead for the menu; no screen may read its own content early).
const earlyReads = (page) => page.evaluate(() => Module.snapmawEarlyReads
  .filter((read) => !['splash', 'loading'].includes(read.screen)).map((read) => `${read.path} on ${read.screen}`));

// A page whose requests for the rest package go to `hold` instead of the
// network; `asked`, when given, learns of every request, and for the rest
// and the songs whether the menu had taken taps by then (the page notes when).
async function openHolding(context, url, log, hold, asked) {
  return openPage(context, url, log, async (page) => {
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      const name = new URL(request.url()).pathname.slice(1);
      if (asked) {
        const late = name === rest || Boolean(build[name] && build[name].streams);
        asked.push({ name, late, afterMenu: late && await page.evaluate(() => Boolean(document.body.dataset.menuTakesTaps)) });
      }
      if (name === rest) hold(request);
      else request.continue();
    });
  });
}

async function heldBack(browser, url, log) {
  const context = await browser.createBrowserContext();
  const held = [];
  const asked = [];
  const page = await openHolding(context, url, log, (request) => held.push(request), asked);
  await toMenu(page, 'loading_01_menu');
  for (const name of preloaded) {
    const times = asked.filter((each) => each.name === name).length;
    if (times !== 1) throw new Error(`${name}, asked for ahead, was downloaded ${times} times`);
  }
  console.log(`what the page asks for ahead is downloaded once: ${preloaded.join(', ')}`);
  await until('the rest to be asked for', 60, async () => held.length > 0);
  const early = asked.filter((request) => request.late && !request.afterMenu).map((request) => request.name);
  if (early.length > 0) throw new Error(`asked for before the menu took taps: ${early.join(', ')}`);
  console.log('neither the rest nor a song is asked for before the menu takes taps');
  const state = await page.evaluate(() => [Module.snapmawPackagesIn, Module.snapmawContent.packages.length]);
  if (state[0] !== state[1] - 1) throw new Error(`on the menu with the rest held back, ${state[0]} of ${state[1]} packages are in`);
  if (held.length !== 1) throw new Error(`the rest package was asked for ${held.length} times`);
  const reads = await earlyReads(page);
  if (reads.length > 0) throw new Error(`read before their package arrived: ${reads.join(', ')}`);
  console.log('with the rest held back, the menu shows and reads nothing that is not here');

  // Play is taken; the next screen waits and says so.
  await tapUntil(page, 'Play to be answered', 60, PLAY_BUTTON,
    () => page.evaluate(() => Boolean(document.body.dataset.next)));
  await until('the word that content is loading', 60, () => page.evaluate(() =>
    document.body.dataset.waiting === 'content' && getComputedStyle(document.getElementById('wait')).display !== 'none' &&
    /^Loading… \d+ %$/.test(document.getElementById('wait').textContent)));
  fs.writeFileSync(path.join(out, 'loading_02_waiting.png'), await page.screenshot({ type: 'png' }));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  if (!['menu'].includes(await screenOf(page))) throw new Error(`while the content is held back the game shows ${await screenOf(page)}`);
  console.log('Play waits on the menu\'s last picture with "Loading…"');

  held[0].continue();
  await until('the players\' choice', 60, async () => (await screenOf(page)) === 'players');
  await until('the word to go', 10, () => page.evaluate(() =>
    !document.body.dataset.waiting && getComputedStyle(document.getElementById('wait')).display === 'none'));
  const late = await earlyReads(page);
  if (late.length > 0) throw new Error(`read before their package arrived: ${late.join(', ')}`);
  fs.writeFileSync(path.join(out, 'loading_03_players.png'), await page.screenshot({ type: 'png' }));
  console.log('once the rest is in, the next screen follows');
  await context.close();
}

async function arrivesShort(browser, url, log) {
  const context = await browser.createBrowserContext();
  let broken = true;
  const whole = fs.readFileSync(path.join(root, rest));
  const page = await openHolding(context, url, log, (request) => {
    if (!broken) request.continue();
    else request.respond({ status: 200, contentType: 'application/octet-stream', body: whole.subarray(0, whole.length >> 1) });
  });
  await until('Try again over the game', 120, () => page.evaluate(() => {
    const retry = document.getElementById('retry');
    return document.body.dataset.download === 'failed' && getComputedStyle(retry).display !== 'none' &&
      getComputedStyle(document.getElementById('cover')).display !== 'none';
  }));
  const said = await page.evaluate(() => document.getElementById('status').textContent);
  fs.writeFileSync(path.join(out, 'loading_04_short.png'), await page.screenshot({ type: 'png' }));
  if (!new RegExp(`${rest.replace(/\./g, '\\.')} arrived incomplete`).test(said)) {
    throw new Error(`when the rest package arrives short, the page says: ${said}`);
  }
  console.log(`when the rest package arrives short the page says so: ${said}`);

  broken = false;
  await page.click('#retry');
  await until('all packages in', 60, () => page.evaluate(() =>
    Module.snapmawPackagesIn === Module.snapmawContent.packages.length && !document.body.dataset.download));
  await toMenu(page, 'loading_05_menu_retried');
  await tapUntil(page, 'the players\' choice', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'players');
  console.log('Try again, with the network back, brings the rest, and Play leads on');
  await context.close();
}

runCases('loading', root, out, [heldBack, arrivesShort]);
