// What the module's tests share: where the built module and the native tool
// are, the tool run as a user runs it, banks built by it from the test
// icons, and PNG files written for the decoder's cases.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');

function required(name) {
  const v = process.env[name];
  if (!v) throw new Error(`set ${name} (scripts/test.d/75-web.sh does)`);
  return resolve(v);
}

/** The build tree's web folder (package/ and site/) and the native sprbank tool. */
export const webBuild = required('SPRBANK_WEB_BUILD');
export const toolPath = required('SPRBANK_TOOL');
export const packageDir = join(webBuild, 'package');
export const siteDir = join(webBuild, 'site');

export const icons = ['camera-48.png', 'foot-48.png', 'joystick-48.png', 'trash-32.png'].map((f) =>
  join(root, 'tests/data', f));

export function tempDir(t) {
  const dir = mkdtempSync(join(tmpdir(), 'sprbank-web-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/** Runs the sprbank tool; returns its standard output. */
export function tool(...args) {
  return execFileSync(toolPath, args.map(String), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** The tool's failure: exit status and standard error. */
export function toolFailure(command, file, what = '') {
  try {
    tool(command, file);
  } catch (e) {
    return { status: e.status, stderr: String(e.stderr) };
  }
  throw new Error(`sprbank ${command} ${file} succeeded${what ? ` (${what})` : ''}`);
}

/** The command-line options of a bank built with the module's options. */
export function buildArgs(o) {
  const args = ['--format', o.format, '--target', o.target, '--encoding', o.encoding ?? 'alpha'];
  if (o.palette) args.push('--palette', o.palette);
  if (o.shadow) args.push('--shadow');
  if (o.hot === 'center') args.push('--hot', 'center');
  return args;
}

/** A bank the tool builds from PNG files. */
export function toolBank(dir, name, files, options) {
  const out = join(dir, `${name}.spr`);
  tool('build', ...files, ...buildArgs(options), '-o', out);
  return new Uint8Array(readFileSync(out));
}

/** Banks of the test icons in the formats a host would use, with what each is drawn in. */
export const fixtureBanks = [
  { name: 'index4-alpha-32', options: { format: 'index8', palette: 4, encoding: 'alpha', target: '32', shadow: true, hot: 'center' } },
  { name: 'index2-halving-565', options: { format: 'index8', palette: 2, encoding: 'halving', target: '565', shadow: true } },
  { name: 'index4-alpha-555', options: { format: 'index8', palette: 4, encoding: 'alpha', target: '555', hot: 'center' } },
  { name: 'color16-alpha-565', options: { format: 'color16', encoding: 'alpha', target: '565', hot: 'center' } },
  { name: 'color32-simple-32', options: { format: 'color32', encoding: 'simple', target: '32' } },
];

/** The drawing calls a test makes, as the tool's --effect / --zoom words and the module's options. */
export const calls = [
  { word: ['--effect', 'plain'], options: {} },
  { word: ['--effect', 'trs50'], options: { effect: 'trs50' } },
  { word: ['--effect', 'trs:9'], options: { effect: 'trs', level: 9 } },
  { word: ['--effect', 'alpha'], options: { effect: 'alpha' } },
  { word: ['--effect', 'ecl:31,12,3'], options: { effect: 'ecl', rgb: [31, 12, 3] } },
  { word: ['--effect', 'omb:4,20,31'], options: { effect: 'omb', rgb: [4, 20, 31] } },
  { word: ['--zoom', '77x31'], options: { zoom: { width: 77, height: 31 } } },
  { word: ['--zoom', '13x100'], options: { zoom: { width: 13, height: 100 } } },
];

// ---- PNG files for the decoder's cases ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

const kPasses = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];
const kChannels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

/**
 * A PNG file of samples[y][x] (arrays of channel values at `depth` bits),
 * optionally interlaced, with extra chunks (PLTE, tRNS, gAMA ...) before the
 * image data. Each row is written with a different filter, so every filter
 * is read back.
 */
export function encodePng({ width, height, colourType, depth, samples, interlace = false, chunks = [] }) {
  const channels = kChannels[colourType];
  const bpp = Math.max(1, (channels * depth) >> 3);
  const raw = [];
  let filterNo = 0;
  for (const [x0, y0, dx, dy] of interlace ? kPasses : [[0, 0, 1, 1]]) {
    const w = Math.ceil((width - x0) / dx);
    const h = Math.ceil((height - y0) / dy);
    if (w <= 0 || h <= 0) continue;
    const rowBytes = Math.ceil((w * channels * depth) / 8);
    let prior = new Uint8Array(rowBytes);
    for (let y = 0; y < h; ++y) {
      const row = new Uint8Array(rowBytes);
      let bit = 0;
      for (let x = 0; x < w; ++x)
        for (const v of samples[y0 + y * dy][x0 + x * dx]) {
          if (depth === 8) row[bit >> 3] = v;
          else row[bit >> 3] |= v << (8 - depth - (bit & 7));
          bit += depth;
        }
      const f = filterNo++ % 5;
      const out = new Uint8Array(rowBytes);
      for (let i = 0; i < rowBytes; ++i) {
        const a = i >= bpp ? row[i - bpp] : 0;
        const b = prior[i];
        const c = i >= bpp ? prior[i - bpp] : 0;
        const p = a + b - c;
        const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
        out[i] = (row[i] - [0, a, b, (a + b) >> 1, paeth][f]) & 255;
      }
      raw.push(f, ...out);
      prior = row;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([depth, colourType, 0, 0, interlace ? 1 : 0], 8);
  return new Uint8Array(Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr),
    ...chunks.map(([type, data]) => chunk(type, data)),
    chunk('IDAT', deflateSync(Buffer.from(raw))),
    chunk('IEND', []),
  ]));
}

export function writeBytes(path, bytes) {
  writeFileSync(path, bytes);
  return path;
}

const { decodePng } = await import(join(packageDir, 'index.js'));

// `sprbank render` of one call into `dir`: the PNG's pixels and the call's
// result. The tool refuses calls that draw nothing (no worker for the bank in
// that mode, or a result other than 1): then `rgba` is null and `code` what
// the call returned, when the tool says.
export async function render(dir, bankFile, number, args) {
  const out = join(dir, 'render.png');
  const r = spawnSync(toolPath, ['render', bankFile, String(number), ...args, '-o', out], { encoding: 'utf8' });
  if (r.status !== 0) {
    assert.match(r.stderr, /draws nothing from a bank|nothing drawn/, r.stderr);
    const returned = /returned (-?\d+)/.exec(r.stderr);
    return { rgba: null, code: returned ? Number(returned[1]) : null };
  }
  return { rgba: (await decodePng(readFileSync(out))).data, code: 1 };
}

export { join, readFileSync };
