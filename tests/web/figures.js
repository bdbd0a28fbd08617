#!/usr/bin/env node
// Figures of the browser build in a headless chromium (not a test): the time
// from the start of the page's load to the first frame the game drew, over
// several fresh loads, and the game's logic per frame (snapmaw_time_ticks)
// on the main menu and on a game with the jaw open.
// Prints one "name value" line per figure.
//
// Usage: figures.js <web build folder> [loads] [ticks]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {
  PLAY_BUTTON, OPTION_MULTIPLAYER, OPTIONS_BACK, MULTIPLAYER_OFF, GAME, MULTIPLAYER_ON, pictures,
  serve, launch, openPage, until, screenOf, shows, tapUntil, toMenu, openOptions,
} = require('./lib');

const root = process.argv[2];
const loads = Number(process.argv[3] || 5);
const ticks = Number(process.argv[4] || 2000);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const server = await serve(path.resolve(root));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-figures-'));
  pictures.folder = scratch;
  const log = fs.createWriteStream(path.join(scratch, 'browser.log'));
  try {
    // First frames: each load in a fresh browser with an empty cache.
    const firstFrames = [];
    for (let i = 0; i < loads; i += 1) {
      const browser = await launch(path.join(scratch, `profile${i}`));
      const page = await openPage(browser, url, log);
      const ms = await until('the first frame', 120,
        () => page.evaluate(() => Number(document.body.dataset.firstFrame || 0)));
      firstFrames.push(ms);
      const phases = await page.evaluate(() => {
        const entry = (name) => performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
        const data = entry('snapmaw.data');
        return { script: Math.round(entry('snapmaw.js').startTime), data: data ? Math.round(data.responseEnd) : 0,
                 started: Number(document.body.dataset.started) };
      });
      console.log(`  load ${i + 1}: script requested at ${phases.script} ms, content in at ${phases.data} ms, ` +
                  `program started at ${phases.started} ms, first frame at ${ms} ms`);
      await browser.close();
    }
    console.log(`first_frame_ms ${median(firstFrames)} (median of ${loads} fresh loads: ${firstFrames.join(' ')})`);

    const browser = await launch(path.join(scratch, 'profile'));
    const page = await openPage(browser, url, log);
    const timeTicks = () => page.evaluate((n) => Module._snapmaw_time_ticks(n), ticks);
    await toMenu(page, 'menu');
    console.log(`menu_logic_ms ${(await timeTicks()).toFixed(4)} (mean of ${ticks} ticks)`);
    await openOptions(page, 'options', MULTIPLAYER_ON);
    await tapUntil(page, 'multi-player off', 60, OPTION_MULTIPLAYER, () => shows(page, 'off', MULTIPLAYER_OFF));
    await tapUntil(page, 'the menu', 60, OPTIONS_BACK, async () => (await screenOf(page)) === 'menu');
    await tapUntil(page, 'a game', 60, PLAY_BUTTON, async () => (await screenOf(page)) === 'game');
    await until('the open jaw', 120, () => shows(page, 'game', GAME));
    console.log(`game_logic_ms ${(await timeTicks()).toFixed(4)} (mean of ${ticks} ticks)`);
    await browser.close();
  } finally {
    server.close();
    log.end();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`figures failed: ${error.message}`);
  process.exit(1);
});
