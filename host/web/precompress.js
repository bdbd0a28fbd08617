#!/usr/bin/env node
// Writes gzip (.gz) and brotli (.br) files beside each of the browser
// build's files that compress, for servers that send them as they are, and
// prints the download's size per file and per package: raw, gzip, brotli.
// Pictures and sounds that are compressed already get no .gz or .br (a
// server sends them as they are) and count with their own size.
// The table also goes to sizes.txt in the folder.
// The files are those of the build's list (snapmaw-files.json), the list
// itself and the service worker.
// Usage: precompress.js <web build folder>
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const folder = process.argv[2];
const names = [...Object.keys(JSON.parse(fs.readFileSync(path.join(folder, 'snapmaw-files.json'), 'utf8'))),
               'snapmaw-files.json', 'sw.js'];
const packed = /\.(png|jpg|mp3|ogg)$/;

function sizes(bytes, compresses) {
  if (!compresses) return { raw: bytes.length, gzip: bytes.length, brotli: bytes.length };
  const gzip = zlib.gzipSync(bytes, { level: 9 });
  const brotli = zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  return { raw: bytes.length, gzip: gzip.length, brotli: brotli.length, gzipBytes: gzip, brotliBytes: brotli };
}

const lines = [];
const row = (name, s) => lines.push(`${name.padEnd(44)} ${String(s.raw).padStart(9)} ${String(s.gzip).padStart(9)} ` +
                                   `${String(s.brotli).padStart(9)}`);
const header = (title) => lines.push(`${title.padEnd(44)} ${'raw'.padStart(9)} ${'gzip'.padStart(9)} ${'brotli'.padStart(9)}`);

const content = JSON.parse(fs.readFileSync(path.join(folder, 'content.json'), 'utf8'));
const total = { raw: 0, gzip: 0, brotli: 0 };
header('file (bytes)');
for (const name of names) {
  const file = path.join(folder, name);
  const s = sizes(fs.readFileSync(file), !packed.test(name));
  for (const kind of ['gz', 'br']) fs.rmSync(`${file}.${kind}`, { force: true });
  if (s.gzipBytes && s.gzip < s.raw) fs.writeFileSync(`${file}.gz`, s.gzipBytes);
  if (s.brotliBytes && s.brotli < s.raw) fs.writeFileSync(`${file}.br`, s.brotliBytes);
  row(name, s);
  for (const k of Object.keys(total)) total[k] += s[k];
}
row('all', total);

// Inside the packages: each content file as it would travel alone.
for (const entry of content.packages) {
  const data = fs.readFileSync(path.join(folder, entry.file));
  lines.push('');
  header(`package ${entry.name} (${entry.files.length} files)`);
  for (const [name, offset, size] of entry.files) {
    row(`  ${name.replace(/^\/res\//, '')}`, sizes(data.subarray(offset, offset + size), !packed.test(name)));
  }
}
const text = `${lines.join('\n')}\n`;
fs.writeFileSync(path.join(folder, 'sizes.txt'), text);
process.stdout.write(text);
