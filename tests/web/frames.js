#!/usr/bin/env node
// Frame gaps and touch latency of web builds, side by side (a benchmark, not
// a test): figures.js's scripted game at 4x CPU, from the menu through a game
// to the decision, run `runs` times on each folder in turn (the first folder,
// then the second, and again), so that a busy machine weighs on all alike.
// Prints, per folder, the medians over the runs of: frames, gaps between
// animation frames over 100 ms, the worst gap, and the touch to the first
// changed frame (median and worst); and the machine's load average.
// With --trace FILE, the first run of each folder also writes a Chrome
// trace of the scripted game (FILE with the run's number before .json).
//
// Usage: frames.js [--trace FILE] <runs> <web build folder>...
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pictures, launch } = require('./lib');
const { serveCompressed, scriptedGame, median, CPU_SLOWDOWN } = require('./figures');

async function main() {
  const args = process.argv.slice(2);
  let trace = null;
  if (args[0] === '--trace') {
    trace = args[1];
    args.splice(0, 2);
  }
  const runs = Number(args[0]);
  const folders = args.slice(1).map((folder) => path.resolve(folder));
  if (!(runs > 0) || folders.length === 0) {
    console.error('usage: frames.js [--trace FILE] <runs> <web build folder>...');
    process.exit(2);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-frames-'));
  pictures.folder = scratch;
  const log = fs.createWriteStream(path.join(scratch, 'browser.log'));
  const results = folders.map(() => []);
  const loads = [];
  try {
    for (let run = 0; run < runs; run += 1) {
      for (let f = 0; f < folders.length; f += 1) {
        const server = await serveCompressed(folders[f]);
        const url = `http://127.0.0.1:${server.address().port}/index.html`;
        const browser = await launch(path.join(scratch, `${run}-${f}`));
        const hooks = {};
        if (trace && run === 0) {
          const file = trace.replace(/(\.json)?$/, `-${f}.json`);
          hooks.started = (page) => page.tracing.start({ path: file, categories: [
            'devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame',
            'disabled-by-default-v8.cpu_profiler', 'v8.execute', 'gpu', 'toplevel', 'blink'] });
          hooks.ending = (page) => page.tracing.stop();
        }
        try {
          loads.push(os.loadavg()[0]);
          const game = await scriptedGame(browser, url, log, hooks);
          const long = game.gaps.filter((g) => g > 100);
          const figures = { frames: game.gaps.length, long: long.length, worst: Math.max(0, ...game.gaps),
                            touch: median(game.touches), touchWorst: Math.max(...game.touches),
                            touches: game.touches.length };
          results[f].push(figures);
          console.log(`  run ${run + 1} ${folders[f]}: ${figures.frames} frames, ${figures.long} gaps over 100 ms ` +
                      `(worst ${Math.round(figures.worst)} ms), touch ${Math.round(figures.touch)} ms median, ` +
                      `${Math.round(figures.touchWorst)} ms worst (${figures.touches} touches), load ${loads.at(-1)}`);
        } finally {
          await browser.close();
          server.close();
        }
      }
    }
    console.log('');
    console.log(`| at ${CPU_SLOWDOWN}x CPU, medians of ${runs} | frames | gaps over 100 ms | worst gap | ` +
                'touch to frame, median | touch to frame, worst |');
    console.log('|---|---|---|---|---|---|');
    folders.forEach((folder, f) => {
      const of = (key) => Math.round(median(results[f].map((r) => r[key])));
      console.log(`| ${folder} | ${of('frames')} | ${of('long')} | ${of('worst')} ms | ${of('touch')} ms | ` +
                  `${of('touchWorst')} ms |`);
    });
    console.log(`load average (1 min) at the runs' starts: median ${median(loads).toFixed(2)}`);
  } finally {
    log.end();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`frames failed: ${error.message}`);
  process.exit(1);
});
