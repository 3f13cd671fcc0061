// The bank viewer in Chromium, driven through its controls like a user:
// every family in every mode draws on the page's canvas the pixels the native
// library draws for the same call (through `sprbank render`), banks built by
// dropping PNG files equal the tool's, downloads carry what the page shows,
// keys and clicks do what the page says, the ES module loads in the browser,
// and the page works opened from a folder. Leaves a screenshot at 1280x720
// in the build tree (and at SPRBANK_SCREENSHOT when set).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { after, before, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { showcaseImages } from './showcase.mjs';
import {
  buildArgs, calls, encodePng, fixtureBanks, icons, join, packageDir, readFileSync, render, siteDir, tool, toolBank,
  webBuild, writeBytes,
} from './support.mjs';
import { serve } from '../tools/serve.mjs';

const { load, decodePng } = await import(join(packageDir, 'index.js'));
const sb = await load();

function findChromium() {
  if (process.env.SPRBANK_CHROMIUM) return process.env.SPRBANK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  throw new Error('no Chromium found: install chromium or set SPRBANK_CHROMIUM');
}

let browser;
let page;
let server;
let base;
let work;
let downloads;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'sprbank-browser-'));
  downloads = join(work, 'downloads');
  mkdirSync(downloads);
  ({ server, url: base } = await serve(webBuild));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--allow-file-access-from-files'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    userDataDir: join(work, 'profile'),
    defaultViewport: { width: 1280, height: 720 },
    downloadBehavior: { policy: 'allow', downloadPath: downloads },
  });
  page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await openViewer();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

async function openViewer(url = `${base}site/index.html`) {
  await page.goto(url);
  await page.waitForSelector('body[data-ready]', { timeout: 20000 });
}

// Opens a bank file through the file picker and waits until it is shown.
async function openBank(file) {
  const before = await page.$eval('body', (b) => b.dataset.bank ?? '');
  await (await page.$('#open-bank')).uploadFile(file);
  await page.waitForFunction((s) => (document.body.dataset.bank ?? '') !== s, { timeout: 10000 }, before);
}

// Sets an input's value as typing would, firing its input and change events.
async function setValue(id, value) {
  await page.$eval(`#${id}`, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, String(value));
}

// Sets the preview's controls for a call of the tests' table.
async function applyCall(call) {
  const o = call.options;
  await page.select('#effect', o.effect ?? 'plain');
  if (o.level !== undefined) await setValue('level', o.level);
  if (o.rgb) for (const [i, c] of ['red', 'green', 'blue'].entries()) await setValue(c, o.rgb[i]);
  await setValue('zoom', o.zoomPercent ?? 100);
}

// The preview canvas: pixels and where the viewer put the hot spot.
function preview() {
  return page.$eval('#frame', (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, x: Number(c.dataset.x), y: Number(c.dataset.y), zoom: c.dataset.zoom,
      code: Number(document.getElementById('result').dataset.code), rgba: btoa(s) };
  });
}

// A frame of the background colour alone, as the native library fills it.
function background(mode, width, height, rgb) {
  const frame = sb.createFrame(mode, width, height);
  frame.fill(...rgb);
  const rgba = frame.toRgba();
  frame.free();
  return rgba;
}

function samePixels(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  for (let i = 0; i < actual.length; ++i)
    if (actual[i] !== expected[i]) assert.fail(`${what}: pixel ${i >> 2} channel ${i & 3} is ${actual[i]}, expected ${expected[i]}`);
}

function sameBytes(actual, expected, what) {
  const n = Math.min(actual.length, expected.length);
  for (let i = 0; i < n; ++i) if (actual[i] !== expected[i]) assert.fail(`${what}: byte ${i} is ${actual[i]}, expected ${expected[i]}`);
  assert.equal(actual.length, expected.length, `${what}: size`);
}

// The file a download started by start() leaves in the (emptied) download folder.
async function nextDownload(start) {
  for (const f of readdirSync(downloads)) rmSync(join(downloads, f));
  await start();
  for (let i = 0; i < 200; ++i) {
    const fresh = readdirSync(downloads).filter((f) => !f.endsWith('.crdownload'));
    if (fresh.length) {
      const file = join(downloads, fresh[0]);
      await new Promise((r) => setTimeout(r, 50));
      if (statSync(file).size > 0) return { name: fresh[0], bytes: new Uint8Array(readFileSync(file)) };
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  const status = await page.$eval('#status', (e) => e.textContent);
  throw new Error(`no download arrived (folder: ${readdirSync(downloads).join(', ')}; page: ${status})`);
}

test('every family in every mode draws on the canvas what the native library draws', async () => {
  const cases = [fixtureBanks[0], fixtureBanks[3]];
  await page.select('#background', 'colour');
  await setValue('colour', '#3a6f9c');
  await page.select('#scale', '2');
  for (const { name, options } of cases) {
    const file = join(work, `${name}.spr`);
    toolBank(work, name, icons, options);
    await openBank(file);
    for (const mode of ['565', '555', '32']) {
      await page.select('#mode', mode);
      for (const [k, call] of [...calls.filter((c) => !c.options.zoom), { word: [], options: { zoomPercent: 150 } },
        { word: [], options: { zoomPercent: 35 } }].entries()) {
        const number = k % icons.length;
        await page.click(`.tile[data-index="${number}"]`);
        await applyCall(call);
        const p = await preview();
        const word = call.options.zoomPercent ? ['--zoom', p.zoom] : call.word;
        const want = await render(work, file, number, [...word, '--mode', mode, '--background', '#3a6f9c',
          '--size', `${p.width}x${p.height}`, '--at', `${p.x},${p.y}`]);
        const what = `${name} sprite ${number} ${word.join(' ')} mode ${mode}`;
        if (want.code !== null) assert.equal(p.code, want.code, what);
        samePixels(Buffer.from(p.rgba, 'base64'), want.rgba ?? background(mode, p.width, p.height, [0x3a, 0x6f, 0x9c]), what);
      }
    }
  }
  await applyCall({ options: {} });
});

test('SPW members draw as the native library draws them with their origin moved', async () => {
  const manifest = {
    format: 'index8', palette: 2, encoding: 'alpha', target: '565', spw: true,
    sprites: [
      { image: icons[0], hot: [5, 7] },
      { image: icons[1], hot: [-30, 60] },
      { image: icons[3], group: 1, member: 1, hot: [16, -2] },
    ],
  };
  const file = join(work, 'spw.spr');
  tool('build', '--manifest', writeBytes(join(work, 'spw.json'), JSON.stringify(manifest)), '-o', file);
  await openBank(file);
  await page.select('#background', 'colour');
  await setValue('colour', '#102030');
  const entries = sb.openBank(readFileSync(file)).info.sprites;
  for (const [index, e] of entries.entries()) {
    if (e.empty) continue;
    await page.click(`.tile[data-index="${index}"]`);
    const p = await preview();
    const want = await render(work, file, e.slot, ['--member', e.member, '--mode', '565', '--background', '#102030',
      '--size', `${p.width}x${p.height}`, '--at', `${p.x},${p.y}`]);
    assert.equal(p.code, want.code, `member ${e.slot}.${e.member}`);
    samePixels(Buffer.from(p.rgba, 'base64'), want.rgba, `member ${e.slot}.${e.member}`);
  }
});

test('keys step through the sprites and modes; clicks test collision', async () => {
  const file = join(work, 'keys.spr');
  toolBank(work, 'keys', icons, fixtureBanks[0].options);
  await openBank(file);
  const title = () => page.$eval('#preview-title', (e) => e.textContent);
  assert.equal(await title(), '· 0');
  await page.focus('#grid');
  await page.keyboard.press('ArrowRight');
  assert.equal(await title(), '· 1');
  await page.keyboard.press('End');
  assert.equal(await title(), `· ${icons.length - 1}`);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await title(), `· ${icons.length - 2}`);
  await page.keyboard.press('Home');
  assert.equal(await title(), '· 0');
  await page.keyboard.press('2');
  assert.equal(await page.$eval('#mode', (e) => e.value), '555');
  assert.equal(await page.$eval('#frame', (e) => e.dataset.mode), '555');
  await page.keyboard.press('3');

  // A solid and a clear point of sprite 0, as the library in Node finds them.
  const bank = sb.openBank(readFileSync(file));
  const p = await preview();
  const points = { 1: null, 0: null };
  for (let y = 0; y < p.height && (points[1] === null || points[0] === null); ++y)
    for (let x = 0; x < p.width; ++x) {
      const hit = bank.collides(0, p.x, p.y, x, y);
      if (points[hit] === null) points[hit] = [x, y];
    }
  const box = await (await page.$('#frame')).boundingBox();
  for (const want of [1, 0]) {
    const [x, y] = points[want];
    await page.mouse.click(box.x + ((x + 0.5) * box.width) / p.width, box.y + ((y + 0.5) * box.height) / p.height);
    assert.equal(await page.$eval('#result', (e) => Number(e.dataset.collision)), want, `point ${x},${y}`);
  }
});

test('the preview saved as PNG holds the canvas\'s pixels', async () => {
  await page.select('#effect', 'omb');
  await page.select('#mode', '565');
  const shown = await preview();
  const { name, bytes } = await nextDownload(() => page.click('#save-png'));
  assert.match(name, /^keys-0-565\.png$/);
  const png = await decodePng(bytes);
  assert.deepEqual([png.width, png.height], [shown.width, shown.height]);
  samePixels(png.data, Buffer.from(shown.rgba, 'base64'), 'saved preview');
  await page.select('#effect', 'plain');
});

// PNG files as dropped on the page: the icons and a palette image with
// transparency, named so that their order is their slot order.
function droppedFiles() {
  const w = 9;
  const h = 7;
  const palette = [[250, 20, 20], [20, 250, 20], [20, 20, 250], [250, 250, 250]];
  const samples = Array.from({ length: h }, (_, y) => Array.from({ length: w }, (_, x) => [(x + y) % 4]));
  const extra = writeBytes(join(work, 'z-palette.png'), encodePng({ width: w, height: h, colourType: 3, depth: 2, samples,
    chunks: [['PLTE', palette.flat()], ['tRNS', [0, 128, 255]]], interlace: true }));
  return [...icons.map((f, i) => ({ path: f, name: `sprite${i + 1}.png` })), { path: extra, name: 'z-palette.png' }];
}

test('banks built by dropping PNG files equal the tool\'s, and download as built', async () => {
  const files = droppedFiles();
  const builds = [
    { target: '32', format: 'index8', palette: 4, encoding: 'alpha', shadow: true, hot: 'center' },
    { target: '565', format: 'color16', encoding: 'halving', shadow: false, hot: 'corner' },
    { target: '555', format: 'index8', palette: 2, encoding: 'simple', shadow: false, hot: 'center' },
  ];
  for (const o of builds) {
    // A fresh page each time: Chromium lets a page start one download
    // without asking, and this is a user's way through anyway.
    await openViewer();
    await page.evaluate((list) => {
      const dt = new DataTransfer();
      for (const f of list) dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name, { type: 'image/png' }));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, [...files].reverse().map((f) => ({ name: f.name, b64: readFileSync(f.path).toString('base64') })));
    await page.waitForSelector('#build-dialog[open]');
    assert.equal(await page.$$eval('#build-list li', (l) => l.length), files.length);
    await page.select('#build-target', o.target);
    await page.select('#build-format', o.format);
    if (o.palette) await page.select('#build-palette', String(o.palette));
    await page.select('#build-encoding', o.encoding);
    await page.select('#build-hot', o.hot);
    if ((await page.$eval('#build-shadow', (e) => e.checked)) !== o.shadow) await page.click('#build-shadow');
    const before = await page.$eval('body', (b) => b.dataset.bank ?? '');
    await page.click('#build-go');
    await page.waitForFunction((s) => (document.body.dataset.bank ?? '') !== s, { timeout: 10000 }, before);
    const { name, bytes } = await nextDownload(() => page.click('#download-bank'));
    assert.equal(name, 'sprites.spr');
    const want = toolBank(work, 'dropped', files.map((f) => f.path), { ...o, hot: o.hot === 'center' ? 'center' : undefined });
    sameBytes(bytes, want, `${buildArgs(o).join(' ')}`);
  }
});

test('a dropped bank opens; a broken one is refused in the validator\'s words', async () => {
  const good = toolBank(work, 'dropped-bank', icons.slice(0, 3), fixtureBanks[4].options);
  const drop = (name, bytes) => page.evaluate((n, b64) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], n));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, name, Buffer.from(bytes).toString('base64'));
  const before = await page.$eval('body', (b) => b.dataset.bank ?? '');
  await drop('three.spr', good);
  await page.waitForFunction((v) => (document.body.dataset.bank ?? '') !== v, { timeout: 10000 }, before);
  assert.equal(await page.$$eval('.tile', (t) => t.length), 3);
  const broken = writeBytes(join(work, 'broken.spr'), good.slice(0, good.length - 5));
  const check = sb.validate(readFileSync(broken));
  await drop('broken.spr', readFileSync(broken));
  await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
  const shown = await page.$eval('#status', (e) => e.textContent);
  assert.equal(shown, `broken.spr: invalid bank at byte ${check.offset}: ${check.message} (${check.codeName})`);
  assert.equal(await page.$$eval('.tile', (t) => t.length), 3, 'the open bank stays');
});

test('the ES module loads in the browser and draws as the native library does', async () => {
  const file = join(work, 'esm.spr');
  toolBank(work, 'esm', icons, fixtureBanks[1].options);
  const rgba = await page.evaluate(async (b64) => {
    const m = await import('/package/index.js');
    const lib = await m.load();
    const bank = lib.openBank(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
    const frame = lib.createFrame('565', 50, 40);
    frame.fill(10, 200, 30);
    frame.draw(bank, 2, 12, 9, { effect: 'trs', level: 20 });
    return Array.from(frame.toImageData().data);
  }, readFileSync(file).toString('base64'));
  const want = await render(work, file, 2, ['--effect', 'trs:20', '--mode', '565', '--background', '#0ac81e', '--size', '50x40', '--at', '12,9']);
  samePixels(Uint8Array.from(rgba), want.rgba, 'module in the page');
});

test('the viewer works opened from a folder, without a server', async () => {
  await openViewer(`file://${join(siteDir, 'index.html')}`);
  const file = join(work, 'folder.spr');
  toolBank(work, 'folder', icons, fixtureBanks[2].options);
  await openBank(file);
  assert.equal(await page.$$eval('.tile', (t) => t.length), icons.length);
  await openViewer();
});

test('screenshot of the viewer at 1280x720', async () => {
  const file = writeBytes(join(work, 'showcase.spr'), sb.buildBank([...showcaseImages(), ...(await Promise.all(icons.map(async (f) => ({ ...(await decodePng(readFileSync(f))), hotX: 24, hotY: 24 }))))],
    { format: 'index8', palette: 4, encoding: 'alpha', target: '32', shadow: true }));
  await openBank(file);
  await page.select('#scale', 'fit');
  await page.select('#background', 'checker');
  await page.click('.tile[data-index="10"]');
  await page.select('#effect', 'plain');
  await setValue('zoom', 300);
  await setValue('anim-from', 24);
  await setValue('anim-to', 31);
  await page.$eval('#grid', (g) => g.focus());
  const out = [join(webBuild, 'viewer.png')];
  if (process.env.SPRBANK_SCREENSHOT) out.push(process.env.SPRBANK_SCREENSHOT);
  for (const path of out) await page.screenshot({ path });
  assert.ok(existsSync(out[0]));
});
