#!/usr/bin/env node
// What the browser version costs while it idles on its main menu (not a
// test): the processor time of every process of a headless chromium (the
// browser, its renderer and its GPU process) and the frames the game ran per
// second, over a fixed stretch once the menu has settled; for two web builds
// in one run, each round with both (the order alternating), so that their
// ratio meets the same load. Prints every round (and how its processes
// shared the time), then the medians and the ratio new / old.
//
// Usage: idle.js <old web build folder> <new web build folder> [rounds] [seconds]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, openPage, until, screenOf, framesOf } = require('./lib');

const folders = { old: process.argv[2], new: process.argv[3] };
const rounds = Number(process.argv[4] || 3);
const seconds = Number(process.argv[5] || 20);
const ticksPerSecond = 100; // the kernel's clock ticks in /proc/PID/stat
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The process and all its descendants, from /proc.
function family(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
    } catch (error) {
      // The process ended meanwhile.
    }
  }
  const members = new Set([root]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (members.has(parent) && !members.has(pid)) {
        members.add(pid);
        grown = true;
      }
    }
  }
  return members;
}

// Processor ticks (user + system) used so far by each process of the family.
function ticksOf(root) {
  const ticks = new Map();
  for (const pid of family(root)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch (error) {
      // The process ended meanwhile.
    }
  }
  return ticks;
}

// Which of chromium's processes a pid is: its --type (renderer, gpu-process,
// utility, ...) or the browser itself.
function kindOf(pid) {
  try {
    const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
    return type ? type[1] : 'browser';
  } catch (error) {
    return 'gone';
  }
}

// Processor milliseconds the family used between two readings (processes
// that started meanwhile count from 0), in all and by kind of process.
function spent(before, after) {
  let sum = 0;
  const kinds = {};
  for (const [pid, ticks] of after) {
    const used = ((ticks - (before.get(pid) || 0)) * 1000) / ticksPerSecond;
    sum += used;
    const kind = kindOf(pid);
    kinds[kind] = (kinds[kind] || 0) + used;
  }
  return { sum, kinds };
}

async function measure(url, scratch, name) {
  const log = fs.createWriteStream(path.join(scratch, `${name}.log`));
  const browser = await launch(path.join(scratch, `profile-${name}-${Date.now()}`));
  try {
    const page = await openPage(browser, url, log);
    await until('the menu', 120, async () => (await screenOf(page)) === 'menu');
    await sleep(5000); // the buttons slide in, the title settles
    const root = browser.process().pid;
    const before = ticksOf(root);
    const framesBefore = await framesOf(page);
    await sleep(seconds * 1000);
    const after = ticksOf(root);
    const framesAfter = await framesOf(page);
    const used = spent(before, after);
    const share = (ms) => ms / (10 * seconds);
    const kinds = Object.entries(used.kinds).filter(([, ms]) => ms > 0)
      .map(([kind, ms]) => `${kind} ${share(ms).toFixed(1)}`).join(', ');
    log.write(`${name}: ${kinds} (% of a core)\n`);
    console.log(`  ${name}: ${kinds} (% of a core)`);
    return { cpu: share(used.sum), fps: (framesAfter - framesBefore) / seconds };
  } finally {
    await browser.close();
  }
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'snapmaw-idle-'));
  const servers = {};
  const urls = {};
  for (const which of ['old', 'new']) {
    servers[which] = await serve(path.resolve(folders[which]));
    urls[which] = `http://127.0.0.1:${servers[which].address().port}/index.html`;
  }
  const figures = { old: [], new: [] };
  try {
    console.log('round  old: % of a core, frames/s   new: % of a core, frames/s');
    for (let round = 1; round <= rounds; round += 1) {
      const order = round % 2 ? ['old', 'new'] : ['new', 'old'];
      const result = {};
      for (const which of order) result[which] = await measure(urls[which], scratch, which);
      figures.old.push(result.old);
      figures.new.push(result.new);
      console.log(`${round}      ${result.old.cpu.toFixed(1)} %, ${result.old.fps.toFixed(1)}` +
                  `          ${result.new.cpu.toFixed(1)} %, ${result.new.fps.toFixed(1)}`);
    }
  } finally {
    for (const server of Object.values(servers)) server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  const cpu = (which) => median(figures[which].map((f) => f.cpu));
  const fps = (which) => median(figures[which].map((f) => f.fps));
  console.log(`medians over ${rounds} rounds of ${seconds} s on the menu:`);
  console.log(`  browser processes: old ${cpu('old').toFixed(1)} %, new ${cpu('new').toFixed(1)} % of a core, ` +
              `new / old ${(cpu('new') / cpu('old')).toFixed(2)}`);
  console.log(`  frames run:        old ${fps('old').toFixed(1)}/s, new ${fps('new').toFixed(1)}/s, ` +
              `new / old ${(fps('new') / fps('old')).toFixed(2)}`);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
