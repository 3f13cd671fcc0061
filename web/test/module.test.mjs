// The JavaScript module under Node against the native library: banks it
// builds equal the sprbank tool's, what it reads equals `sprbank info`, every
// family draws the pixels `sprbank render` draws, refused banks carry the
// validator's code, offset and message, and the layer keeps its calls inside
// the frames and banks it owns.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  calls, encodePng, fixtureBanks, icons, join, packageDir, readFileSync, render, tempDir, tool, toolBank, toolFailure,
  writeBytes,
} from './support.mjs';

const { load, BankError, PngError, decodePng, results } = await import(join(packageDir, 'index.js'));
const sb = await load();

const images = await Promise.all(icons.map(async (f) => decodePng(readFileSync(f))));
const withHot = (list, hot) =>
  list.map((img) => ({ ...img, hotX: hot === 'center' ? img.width >> 1 : 0, hotY: hot === 'center' ? img.height >> 1 : 0 }));

// Bank bytes equal, or the first difference.
function sameBytes(actual, expected, what) {
  const n = Math.min(actual.length, expected.length);
  for (let i = 0; i < n; ++i)
    if (actual[i] !== expected[i]) assert.fail(`${what}: byte ${i} is ${actual[i]}, expected ${expected[i]}`);
  assert.equal(actual.length, expected.length, `${what}: size`);
}

function samePixels(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  for (let i = 0; i < actual.length; ++i)
    if (actual[i] !== expected[i]) assert.fail(`${what}: pixel ${i >> 2} channel ${i & 3} is ${actual[i]}, expected ${expected[i]}`);
}

test('banks built from RGBA images equal the tool\'s, byte for byte', (t) => {
  const dir = tempDir(t);
  const cases = [
    ...fixtureBanks.map((b) => b.options),
    { format: 'index8', palette: 2, encoding: 'alpha', target: '555', shadow: true },
    { format: 'color16', encoding: 'halving', target: '555', shadow: true, hot: 'center' },
    { format: 'color32', encoding: 'alpha', target: '32', shadow: true },
    { format: 'index8', palette: 4, encoding: 'simple', target: '565' },
  ];
  for (const o of cases) {
    const built = sb.buildBank(withHot(images, o.hot), o);
    sameBytes(built, toolBank(dir, 'b', icons, o), JSON.stringify(o));
  }
});

test('what a bank holds reads as `sprbank info` reports it', (t) => {
  const dir = tempDir(t);
  for (const { name, options } of fixtureBanks) {
    const bytes = toolBank(dir, name, icons, options);
    const info = sb.openBank(bytes).info;
    const want = JSON.parse(tool('info', '--json', join(dir, `${name}.spr`)));
    for (const k of ['size', 'flags', 'formatKey', 'format', 'encoding', 'spw', 'storedPositions', 'paletteConverted', 'count'])
      assert.deepEqual(info[k], want[k], `${name} ${k}`);
    assert.equal(info.palette, want.palette === 'none' ? 0 : Number(want.palette), name);
    if (options.format === 'index8') assert.equal(info.paletteEntriesUsed, want.paletteEntriesUsed, name);
    info.sprites.forEach((s, i) => {
      const { width, height, hotX, hotY, runs, pixels, emptyLines } = s;
      assert.deepEqual({ width, height, hotX, hotY, runs, pixels, emptyLines }, want.sprites[i], `${name} sprite ${i}`);
    });
  }
});

// SPRBANK_EXPECT_KERNELS names the rows CI expects the module to draw with.
test('the module names its run kernels, the ones expected where they are named', (t) => {
  const kernels = sb.kernels();
  t.diagnostic(`run kernels: ${kernels}`);
  assert.ok(['simd128', 'scalar'].includes(kernels), kernels);
  if (process.env.SPRBANK_EXPECT_KERNELS) assert.equal(kernels, process.env.SPRBANK_EXPECT_KERNELS);
});

// Calls through SprDraw: mirrored, effects at a size.
const optionCalls = [
  { word: ['--mirror', 'x'], options: { mirror: 'x' } },
  { word: ['--effect', 'trs:9', '--zoom', '77x31'], options: { effect: 'trs', level: 9, zoom: { width: 77, height: 31 } } },
  { word: ['--effect', 'alpha', '--mirror', 'y'], options: { effect: 'alpha', mirror: 'y' } },
  { word: ['--effect', 'omb:4,20,31', '--zoom', '13x100', '--mirror', 'xy'],
    options: { effect: 'omb', rgb: [4, 20, 31], zoom: { width: 13, height: 100 }, mirror: 'xy' } },
];

for (const [what, list] of [['every family', calls], ['the calls with options', optionCalls]])
  test(`${what} draw${list === calls ? 's' : ''} in every mode what the native library draws`, async (t) => {
    await drawsAsTheTool(t, list);
  });

async function drawsAsTheTool(t, list) {
  const dir = tempDir(t);
  const places = [
    { size: [70, 62], at: [23, 19] },
    { size: [40, 33], at: [-9, 30], clip: [3, 2, 37, 29] },
  ];
  for (const { name, options } of fixtureBanks) {
    const file = join(dir, `${name}.spr`);
    const bank = sb.openBank(toolBank(dir, name, icons, options));
    for (const mode of ['565', '555', '32'])
      for (const call of list)
        for (const [k, place] of places.entries()) {
          const number = k % 4;
          const [w, h] = place.size;
          const args = [...call.word, '--mode', mode, '--background', '#3a6f9c', '--size', `${w}x${h}`, '--at', place.at.join(',')];
          if (place.clip) args.push('--clip', place.clip.join(','));
          const want = await render(dir, file, number, args);
          const frame = sb.createFrame(mode, w, h);
          frame.fill(0x3a, 0x6f, 0x9c);
          const untouched = frame.toRgba();
          if (place.clip) frame.setClip(...place.clip);
          const code = frame.draw(bank, number, ...place.at, call.options);
          const what = `${name} sprite ${number} ${call.word.join(' ')} mode ${mode}`;
          if (want.code !== null) assert.equal(code, want.code, what);
          samePixels(frame.toRgba(), want.rgba ?? untouched, what);
          frame.free();
        }
    bank.free();
  }
}

// Bytes of a bank at offset `at` changed, and what the validator says of it.
function corrupt(bytes, at, values) {
  const b = bytes.slice();
  b.set(values, at);
  return b;
}

test('refused banks throw BankError with the validator\'s code, offset and message', (t) => {
  const dir = tempDir(t);
  const good = toolBank(dir, 'good', icons.slice(0, 2), fixtureBanks[0].options);
  const view = new DataView(good.buffer);
  const slots = 4 + 1024 + 4; // flags, palette, count
  const first = slots + view.getUint32(slots, true); // slot 0's record
  const cases = [
    ['truncated', good.slice(0, 700)],
    ['unknown flag', corrupt(good, 1, [0x10])],
    ['no pixel format', corrupt(good, 0, [0x38, 0x00])],
    ['slot past the end', corrupt(good, slots, [0xff, 0xff, 0xff, 0x00])],
    ['empty sprite', corrupt(good, first, [0, 0])],
    ['empty bank', new Uint8Array(0)],
  ];
  for (const [what, bytes] of cases) {
    const file = writeBytes(join(dir, 'bad.spr'), bytes);
    const { status, stderr } = toolFailure('validate', file, what);
    assert.equal(status, 2, what);
    const err = catchOf(() => sb.openBank(bytes));
    assert.ok(err instanceof BankError, `${what}: ${err}`);
    assert.equal(`${file}: ${err.message}\n`, stderr, what);
    const check = sb.validate(bytes);
    assert.equal(check.ok, false);
    assert.deepEqual([err.code, err.codeName, err.offset, err.checkMessage], [check.code, check.codeName, check.offset, check.message]);
    assert.match(stderr, new RegExp(`\\(${err.codeName}\\)`), what);
  }
});

function catchOf(f) {
  try {
    f();
  } catch (e) {
    return e;
  }
  return null;
}

test('SPW banks: members drawn, tested and placed as the native library does', async (t) => {
  const dir = tempDir(t);
  const manifest = {
    format: 'index8', palette: 4, encoding: 'alpha', target: '32', spw: true,
    sprites: [
      { image: icons[0], hot: [5, 7] },
      { image: icons[1], hot: [0, 0] },
      { image: icons[2], group: 1, member: 2, hot: [-3, 4] },
      { image: icons[3], group: 3, hot: [16, 16] },
    ],
  };
  const mf = writeBytes(join(dir, 'spw.json'), JSON.stringify(manifest));
  const file = join(dir, 'spw.spr');
  tool('build', '--manifest', mf, '-o', file);
  const bank = sb.openBank(readFileSync(file));
  const want = JSON.parse(tool('info', '--json', file));
  const members = bank.info.sprites.filter((s) => !s.empty).map((s) => [s.slot, s.member, s.width, s.hotX]);
  const wantMembers = want.groups.flatMap((g, gi) => g.map((m, mi) => m && [gi, mi, m.width, m.hotX]).filter(Boolean));
  assert.deepEqual(members, wantMembers);
  assert.deepEqual(bank.memberCounts, want.groups.map((g) => g.length));
  for (const [g, m] of wantMembers.map(([a, b]) => [a, b])) {
    const got = await render(dir, file, g, ['--member', m, '--mode', '32', '--size', '60x60', '--at', '0,0']);
    const frame = sb.createFrame('32', 60, 60);
    assert.equal(frame.drawMember(bank, g, m), got.code);
    samePixels(frame.toRgba(), got.rgba, `member ${g}.${m}`);
    const z = frame.memberZone(bank, g, m, 10, 5);
    const s = bank.info.sprites.find((e) => e.slot === g && e.member === m);
    assert.deepEqual(z.width > 0 ? [z.left, z.top] : [], z.width > 0 ? [Math.max(0, 10 - s.hotX), Math.max(0, 5 - s.hotY)] : []);
  }
  for (const [words, options] of [[['--mirror', 'x'], { mirror: 'x' }],
    [['--effect', 'trs:20', '--zoom', '40x21', '--mirror', 'y'], { effect: 'trs', level: 20, zoom: { width: 40, height: 21 }, mirror: 'y' }]]) {
    const got = await render(dir, file, 0, ['--member', 0, ...words, '--mode', '32', '--size', '60x60', '--at', '20,30']);
    const frame = sb.createFrame('32', 60, 60);
    assert.equal(frame.drawMember(bank, 0, 0, 20, 30, options), results.DRAWN);
    samePixels(frame.toRgba(), got.rgba, `member 0.0 ${words.join(' ')}`);
  }
  assert.throws(() => sb.createFrame('32', 8, 8).drawMember(bank, 0, bank.memberCounts[0]), RangeError);
  assert.throws(() => bank.memberCollides(1, 7, 0, 0), RangeError);
});

test('collision, zones and hot spots follow the sprite\'s solid pixels and place', (t) => {
  // Alpha pattern: simple lines copy where alpha >= 128 and skip elsewhere.
  const w = 7;
  const h = 5;
  const alpha = (x, y) => ((x * 3 + y * 5) % 4 === 0 ? 0 : x === y ? 100 : 255);
  const data = new Uint8Array(4 * w * h);
  for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) data.set([200, 40 * x, 30 * y, alpha(x, y)], 4 * (y * w + x));
  const image = { width: w, height: h, data, hotX: 2, hotY: 3 };
  const bank = sb.openBank(sb.buildBank([image], { format: 'index8', palette: 4, encoding: 'simple', target: '32' }));
  const colours = sb.openBank(sb.buildBank([image], { format: 'color32', encoding: 'simple', target: '32' }));
  assert.equal(colours.collides(0, 5, 6, 5, 6), 0, 'banks of 32-bit colours have no collision test');
  for (let py = 0; py < 12; ++py)
    for (let px = 0; px < 14; ++px) {
      const sx = px - 5 + 2;
      const sy = py - 6 + 3;
      const solid = sx >= 0 && sy >= 0 && sx < w && sy < h && alpha(sx, sy) >= 128;
      assert.equal(bank.collides(0, 5, 6, px, py), solid ? 1 : 0, `point ${px},${py}`);
    }
  assert.equal(bank.collides(1, 0, 0, 0, 0), 1, 'a number past the slots comes back');
  assert.deepEqual(bank.spriteSize(0), { width: w, height: h });
  assert.deepEqual(bank.hotSpot(0), { x: 2, y: 3 });
  assert.equal(bank.hotSpot(5), null);

  const frame = sb.createFrame('32', 20, 16);
  frame.setClip(2, 1, 18, 12);
  const zones = [
    [[6, 5], { left: 4, top: 2, width: 7, height: 5 }],
    [[2, 3], { left: 2, top: 1, width: 5, height: 4 }],
    [[19, 14], { left: 17, top: 11, width: 1, height: 1 }],
  ];
  for (const [[x, y], z] of zones) assert.deepEqual(frame.zone(bank, 0, x, y), z, `${x},${y}`);
  assert.equal(frame.zone(bank, 0, 40, 40).width, 0);

  // With options: the hits reflected round the (scaled) hot spot, zones
  // covering what is drawn, banks of 32-bit colours served where drawn.
  for (const zoom of [undefined, { width: 15, height: 9 }]) {
    const hits = (options) => {
      const set = new Set();
      for (let py = -12; py < 24; ++py)
        for (let px = -14; px < 28; ++px) {
          const r = frame.hit(bank, 0, 5, 6, px, py, { ...options, zoom });
          assert.ok(r === results.DRAWN || r === results.MISS);
          if (r === results.DRAWN) set.add(`${px},${py}`);
        }
      return set;
    };
    const plain = hits({});
    assert.ok(plain.size > 0);
    if (!zoom) for (const p of plain) assert.equal(bank.collides(0, 5, 6, ...p.split(',').map(Number)), 1, p);
    for (const [mirror, fx, fy] of [['x', true, false], ['y', false, true], ['xy', true, true]]) {
      const want = new Set([...plain].map((p) => {
        const [px, py] = p.split(',').map(Number);
        return `${fx ? 10 - px : px},${fy ? 12 - py : py}`;
      }));
      assert.deepEqual(hits({ mirror }), want, `mirror ${mirror} ${JSON.stringify(zoom)}`);
      frame.fill(0, 0, 0);
      frame.setClip(0, 0, 20, 16);
      assert.equal(frame.draw(bank, 0, 5, 6, { mirror, zoom, effect: 'omb', rgb: [9, 9, 9] }), results.DRAWN);
      frame.fill(255, 255, 255);
      frame.draw(bank, 0, 5, 6, { mirror, zoom });
      const z = frame.zone(bank, 0, 5, 6, { mirror, zoom });
      assert.equal(z.result, results.DRAWN);
      const px = frame.pixels();
      const white = sb.displayPixel('32', 255, 255, 255);
      for (let i = 0; i < px.length; ++i) {
        const x = i % 20;
        const y = (i / 20) | 0;
        if (px[i] !== white) assert.ok(x >= z.left && y >= z.top && x < z.left + z.width && y < z.top + z.height, `${x},${y}`);
      }
      frame.setClip(2, 1, 18, 12);
    }
  }
  assert.equal(frame.hit(colours, 0, 5, 6, 5, 6, { mirror: 'x' }), alpha(2, 3) >= 128 ? results.DRAWN : results.MISS);
  const small = sb.createFrame('565', 8, 8);
  assert.equal(small.draw(colours, 0, 0, 0, { mirror: 'x' }), results.CANNOT_DRAW);
  assert.equal(small.hit(colours, 0, 0, 0, 0, 0, { mirror: 'x' }), results.CANNOT_DRAW);
  assert.equal(small.draw(bank, 1, 0, 0, { mirror: 'y' }), results.OUT_OF_RANGE);
  assert.deepEqual(small.zone(bank, 1, 0, 0, { mirror: 'y' }), { left: 0, top: 0, width: 0, height: 0, result: results.OUT_OF_RANGE });
  small.free();

  bank.setHotSpot(0, 0, -1);
  assert.deepEqual(bank.hotSpot(0), { x: 0, y: -1 });
  assert.equal(bank.info.sprites[0].hotY, -1);
  assert.equal(bank.collides(0, 0, 0, 0, 1), alpha(0, 0) >= 128 ? 1 : 0);
});

test('palette operations change the bank as the library defines them', () => {
  const white = { width: 1, height: 1, data: new Uint8Array([255, 255, 255, 255]) };
  const make = (o) => sb.openBank(sb.buildBank([white], { format: 'index8', encoding: 'simple', ...o }));
  const entry16 = (bank, i = 0) => new DataView(bank.palette().buffer).getUint16(2 * i, true);
  const entry32 = (bank, i) => new DataView(bank.palette().buffer).getUint32(4 * i, true);

  const two = make({ palette: 2, target: '565' });
  const index = two.palette().findIndex((v, i) => i % 2 === 0 && v === 0xff);
  const i = index >> 1;
  const saved = two.savePalette();
  two.tintPalette('565', 256, 31, 0, 0);
  assert.equal(entry16(two, i), 0xf000);
  two.restorePalette('565', saved);
  assert.equal(entry16(two, i), 0xffff);
  two.darkenPalette('565', 0);
  assert.equal(entry16(two, i), 0xf79e);
  two.darkenPalette('565', 31, saved);
  assert.equal(entry16(two, i), 0);
  assert.throws(() => two.restorePalette('565', new Uint8Array(10)), RangeError);

  for (const [mode, want] of [['565', 0xffffffff], ['555', 0x7fff7fff]]) {
    const four = make({ palette: 4, target: mode });
    const k = [...Array(256).keys()].find((e) => entry32(four, e) === 0x00ffffff);
    four.convertPalette16(mode);
    assert.equal(entry32(four, k), want >>> 0, mode);
    assert.ok(four.info.paletteConverted);
  }
  const b555 = make({ palette: 2, target: '555' });
  const j = [...Array(256).keys()].find((e) => entry16(b555, e) === 0x7fff);
  b555.convertPalette32('565');
  assert.equal(entry16(b555, j), 0xffdf);
});

test('the layer refuses calls that would leave its frames and banks', () => {
  const bank = sb.openBank(sb.buildBank([images[0]], { format: 'index8', palette: 4, target: '32' }));
  const frame = sb.createFrame('32', 16, 16);
  const cases = [
    () => frame.setClip(0, 0, 17, 16),
    () => frame.setClip(-1, 0, 16, 16),
    () => frame.setClip(5, 0, 4, 16),
    () => frame.draw(bank, 0, 0, 0, { zoom: { width: 0, height: 4 } }),
    () => frame.draw(bank, 0, 0, 0, { effect: 'trs', level: 32 }),
    () => frame.draw(bank, 0, 0, 0, { effect: 'trs50', zoom: { width: 4, height: 70000 } }),
    () => frame.draw(bank, 0, 0, 0, { mirror: 'z' }),
    () => frame.hit(bank, 0, 0, 0, 0, 0, { effect: 'omb', rgb: [1, 2, 32] }),
    () => frame.draw(bank, 0, 2.5, 0),
    () => sb.createFrame('24', 4, 4),
    () => sb.buildBank([images[0]], { format: 'color16', target: '32' }),
    () => sb.buildBank([{ width: 2, height: 2, data: new Uint8Array(15) }], { format: 'color32', target: '32' }),
  ];
  for (const c of cases) assert.throws(c, RangeError, c.toString());
  assert.throws(() => frame.draw(bank, 0, 0, 0, { effect: 'glow' }), /effect 'glow'/);
  assert.throws(() => frame.draw(bank, 0, 0, 0, { effect: 'ecl', rgb: [1, 2] }), TypeError);
  bank.free();
  assert.throws(() => frame.draw(bank, 0, 0, 0), /freed/);
});

// ---- The PNG decoder ----

function pattern(width, height, f) {
  return Array.from({ length: height }, (_, y) => Array.from({ length: width }, (_, x) => f(x, y)));
}

const kDecoderCases = (() => {
  const w = 13;
  const h = 11;
  const palette = Array.from({ length: 20 }, (_, i) => [i * 12, 255 - i * 9, (i * 77) & 255]);
  const alphas = [0, 64, 255, 128, 7];
  const rgba = (x, y) => [(x * 19) & 255, (y * 23) & 255, (x * y * 7) & 255, (x + y) % 5 === 0 ? 0 : ((x * 31 + y * 17) & 255)];
  const cases = [];
  for (const interlace of [false, true]) {
    cases.push({ what: 'RGBA', colourType: 6, depth: 8, samples: pattern(w, h, rgba), expect: rgba, interlace });
    cases.push({ what: 'RGB with a colour key', colourType: 2, depth: 8,
      samples: pattern(w, h, (x, y) => rgba(x, y).slice(0, 3)), chunks: [['tRNS', [0, 0, 0, 0, 0, 0]]],
      expect: (x, y) => { const [r, g, b] = rgba(x, y); return [r, g, b, r === 0 && g === 0 && b === 0 ? 0 : 255]; }, interlace });
    cases.push({ what: 'grey and alpha', colourType: 4, depth: 8, samples: pattern(w, h, (x, y) => [(x * 20) & 255, (y * 25) & 255]),
      expect: (x, y) => [(x * 20) & 255, (x * 20) & 255, (x * 20) & 255, (y * 25) & 255], interlace });
    for (const depth of [1, 2, 4, 8]) {
      const max = (1 << depth) - 1;
      cases.push({ what: `${depth}-bit grey with a key`, colourType: 0, depth, samples: pattern(w, h, (x, y) => [(x + 2 * y) & max]),
        chunks: [['tRNS', [0, 1]]], interlace,
        expect: (x, y) => { const v = (x + 2 * y) & max; const g = Math.round((v * 255) / max); return [g, g, g, v === 1 ? 0 : 255]; } });
      if (depth <= 8)
        cases.push({ what: `${depth}-bit palette with alphas`, colourType: 3, depth, interlace,
          samples: pattern(w, h, (x, y) => [(x * 3 + y) % Math.min(palette.length, max + 1)]),
          chunks: [['PLTE', palette.flat()], ['tRNS', alphas], ['gAMA', [0, 0, 0xb1, 0x8f]]],
          // A tRNS chunk longer than the palette an image of this depth has is ignored.
          expect: (x, y) => {
            const i = (x * 3 + y) % Math.min(palette.length, max + 1);
            return [...palette[i], alphas.length <= max + 1 ? alphas[i] ?? 255 : 255];
          } });
    }
  }
  return cases.map((c) => ({ ...c, png: encodePng({ width: w, height: h, ...c }), width: w, height: h }));
})();

test('PNG files decode to the RGBA values they hold, as the tool reads them', async (t) => {
  const dir = tempDir(t);
  for (const c of kDecoderCases) {
    const img = await decodePng(c.png);
    const what = `${c.what}${c.interlace ? ', interlaced' : ''}`;
    assert.deepEqual([img.width, img.height], [c.width, c.height], what);
    const want = new Uint8Array(4 * c.width * c.height);
    for (let y = 0; y < c.height; ++y) for (let x = 0; x < c.width; ++x) want.set(c.expect(x, y), 4 * (y * c.width + x));
    samePixels(img.data, want, what);
    // The tool reads the same values: banks built from the file agree.
    const file = writeBytes(join(dir, 'case.png'), c.png);
    const o = { format: 'color32', encoding: 'alpha', target: '32' };
    sameBytes(sb.buildBank([img], o), toolBank(dir, 'case', [file], o), what);
  }
});

test('PNG files a reader would convert, or that are broken, are refused', async () => {
  const base = { width: 2, height: 2, colourType: 2, depth: 8, samples: pattern(2, 2, () => [1, 2, 3]) };
  const good = encodePng(base);
  const cases = [
    ['conversion', encodePng({ ...base, depth: 16, samples: pattern(2, 2, () => [1, 2, 3]) })],
    ['conversion', encodePng({ ...base, chunks: [['gAMA', [0, 1, 0x86, 0xa0]]] })],
    ['format', good.slice(0, 30)],
    ['format', Uint8Array.from(good, (v, i) => (i === 20 ? v ^ 1 : v))],
    ['format', new Uint8Array([1, 2, 3])],
  ];
  for (const [kind, bytes] of cases) {
    const err = await decodePng(bytes).then(() => null, (e) => e);
    assert.ok(err instanceof PngError, `${kind}: ${err}`);
    assert.equal(err.kind, kind, err.message);
  }
  assert.ok(await decodePng(encodePng({ ...base, chunks: [['gAMA', [0, 0, 0xb1, 0x8f]], ['sRGB', [0]]] })));
});
