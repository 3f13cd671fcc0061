// The bank viewer: opens banks (file picker or drop) or builds them from PNG
// images, shows every sprite, what the bank holds, and a preview drawn by the
// library in any display mode with any family. Bundled with lib.js, png.js
// and the library's loader (createSprbankCore) into the page's one script.
import { instantiate } from './lib.js';
import { PngError, decodePng } from './png.js';

const $ = (id) => document.getElementById(id);

const kFlagWords = [
  [0x0001, 'two-level index (SPW): groups of members'],
  [0x0002, 'lowest palette kind (no drawing worker)'],
  [0x0004, 'palette of 256 two-byte colours'],
  [0x0008, 'palette of 256 four-byte entries (B, G, R, 4th)'],
  [0x0010, 'lines carry blend and shade runs'],
  [0x0020, 'lines are run-length encoded'],
  [0x0040, 'pixels are 8-bit palette indices'],
  [0x0080, 'pixels are 16-bit colours'],
  [0x0100, 'pixels are 32-bit colours'],
  [0x0200, 'shade runs halve (four run kinds)'],
  [0x0400, '4-byte palette converted for 16-bit drawing'],
  [0x0800, 'slots start with a stored position'],
];
const kEncodingWords = {
  simple: 'skip and copy runs',
  alpha: 'four run kinds, shade runs with a level',
  halving: 'four run kinds, shade runs halve',
};
const kCallNames = {
  plain: 'AFF_SPR', trs50: 'AFF_SPRTRS50', trs: 'AFF_SPRTRS', alpha: 'AFF_SPRALPHA', ecl: 'AFF_SPRECL', omb: 'AFF_SPROMB',
};
const kMargin = 16;
const kThumb = 56;

const state = {
  bank: null,
  name: '',
  index: -1, // into bank.info.sprites
  mode: '32',
  scale: 'fit',
  frameScale: 1,
  placed: null, // { x, y, width, height } of the last preview
  playing: null,
  serial: 0,
};

let sb = null;

function hex(v, digits = 4) { return `0x${v.toString(16).toUpperCase().padStart(digits, '0')}`; }

function el(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  Object.assign(e, props);
  for (const c of children) e.append(c);
  return e;
}

function status(text, bad = false) {
  const s = $('status');
  s.textContent = text;
  s.className = bad ? 'error' : '';
}

function entries() { return state.bank ? state.bank.info.sprites : []; }
function entry() { return entries()[state.index] ?? null; }
function label(e) { return e.member === null ? String(e.slot) : `${e.slot}.${e.member}`; }
function isSpw() { return state.bank?.info.spw ?? false; }

// The display mode a bank is made for: 4-byte for 32-bit colours and for
// 4-byte palettes not converted to 16 bits, else RGB565.
function naturalMode(info) {
  return info.format === 'color32' || (info.palette === 4 && !info.paletteConverted) ? '32' : '565';
}

function rgbOfHex(h) { return [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16)); }

// Fills a frame with the background: a colour or a checkerboard of 8-pixel squares.
function paintBackground(frame, kind, colour) {
  if (kind !== 'checker') {
    frame.fill(...rgbOfHex(colour));
    return;
  }
  const light = sb.displayPixel(frame.mode, 0x9a, 0xa3, 0xb0);
  const dark = sb.displayPixel(frame.mode, 0x5d, 0x64, 0x70);
  const px = frame.pixels();
  for (let y = 0; y < frame.height; ++y)
    for (let x = 0; x < frame.width; ++x) px[y * frame.width + x] = ((x >> 3) ^ (y >> 3)) & 1 ? dark : light;
}

function drawOptions() {
  const effect = $('effect').value;
  const zoom = Number($('zoom').value);
  const e = entry();
  const o = { effect };
  if (effect === 'trs') o.level = Number($('level').value);
  if (effect === 'ecl' || effect === 'omb') o.rgb = ['red', 'green', 'blue'].map((c) => clampLevel($(c).value));
  if (zoom !== 100 && e) {
    o.zoom = { width: Math.max(1, Math.round((e.width * zoom) / 100)), height: Math.max(1, Math.round((e.height * zoom) / 100)) };
  }
  return o;
}

function clampLevel(v) { return Math.min(31, Math.max(0, Math.trunc(Number(v)) || 0)); }

// Draws one entry into a new frame of the mode, its hot spot at `at` (or
// placed with a margin), and returns the frame with what the call returned.
function drawEntry(e, mode, options, background, colour, fit = 0) {
  const bank = state.bank;
  let w = e.width;
  let h = e.height;
  let o = options;
  if (fit && !isSpw() && Math.max(w, h) > fit) {
    const k = fit / Math.max(w, h);
    o = { zoom: { width: Math.max(1, Math.round(w * k)), height: Math.max(1, Math.round(h * k)) } };
  }
  if (o.zoom) [w, h] = [o.zoom.width, o.zoom.height];
  const margin = fit ? 0 : kMargin;
  // Where the hot spot goes so that the sprite's top-left corner lands at
  // the margin (the zoom scales the hot spot with the sprite). An SPW member
  // is drawn at a surface origin inside the frame: a hot spot far outside
  // the sprite widens the frame to keep it there.
  const hx = Math.floor((e.hotX * w) / e.width);
  const hy = Math.floor((e.hotY * h) / e.height);
  const spw = isSpw();
  const left = margin + (spw ? Math.max(0, -(margin + hx)) : 0);
  const top = margin + (spw ? Math.max(0, -(margin + hy)) : 0);
  const x = left + hx;
  const y = top + hy;
  const frame = sb.createFrame(mode, Math.max(left + w + margin, spw ? x + 1 : 1), Math.max(top + h + margin, spw ? y + 1 : 1));
  paintBackground(frame, background, colour);
  const code = isSpw() ? frame.drawMember(bank, e.slot, e.member, x, y) : frame.draw(bank, e.slot, x, y, o);
  return { frame, code, x, y };
}

function describeResult(code, call, e) {
  if (code === 1) return ['good', `${call} drew sprite ${label(e)}`];
  if (code === 0) return ['bad', `${call} returned 0: this family does not draw banks of this format in this mode`];
  if (code === 7) return ['bad', `${call} returned 7: no memory for the lightening or shadow table`];
  return ['bad', `${call} returned ${code}`];
}

function renderPreview() {
  const canvas = $('frame');
  const e = entry();
  $('save-png').disabled = !e || e.empty;
  $('probe').hidden = true;
  if (!e || e.empty) {
    canvas.width = canvas.height = 0;
    $('hot').hidden = true;
    $('preview-title').textContent = e ? `· ${label(e)} (empty)` : '';
    $('result').textContent = e ? 'This slot is empty.' : '';
    state.placed = null;
    return;
  }
  const options = drawOptions();
  let drawn;
  try {
    drawn = drawEntry(e, state.mode, options, $('background').value, $('colour').value);
  } catch (err) {
    $('result').innerHTML = '';
    $('result').append(el('span', { className: 'bad', textContent: err.message }));
    return;
  }
  const { frame, code, x, y } = drawn;
  canvas.width = frame.width;
  canvas.height = frame.height;
  canvas.getContext('2d').putImageData(frame.toImageData(), 0, 0);
  frame.free();
  state.placed = { x, y, width: canvas.width, height: canvas.height, zoomed: Boolean(options.zoom) };
  const zoom = options.zoom ? `${options.zoom.width}x${options.zoom.height}` : '';
  Object.assign(canvas.dataset, { x, y, zoom, mode: state.mode, serial: ++state.serial });
  const call = isSpw() ? 'AFF_SPW' : options.zoom ? 'AFF_SPRZOOM' : kCallNames[options.effect];
  const [cls, text] = describeResult(code, call, e);
  const size = options.zoom ? ` at ${options.zoom.width}×${options.zoom.height}` : '';
  $('result').innerHTML = '';
  $('result').dataset.code = code;
  $('result').append(el('span', { className: cls, textContent: text + size }), ' · click the sprite to test collision');
  $('preview-title').textContent = `· ${label(e)}`;
  layoutPreview();
}

// CSS size of the preview and the hot spot mark, for the view scale.
function layoutPreview() {
  const p = state.placed;
  const canvas = $('frame');
  if (!p) return;
  let scale = Number(state.scale);
  if (state.scale === 'fit') {
    const stage = $('stage');
    const fit = Math.min((stage.clientWidth - 24) / p.width, (stage.clientHeight - 24) / p.height);
    scale = fit >= 1 ? Math.min(8, Math.floor(fit)) : fit;
  }
  state.frameScale = scale;
  canvas.style.width = `${p.width * scale}px`;
  canvas.style.height = `${p.height * scale}px`;
  const hot = $('hot');
  hot.hidden = !$('show-hot').checked;
  hot.style.left = `${(p.x + 0.5) * scale}px`;
  hot.style.top = `${(p.y + 0.5) * scale}px`;
}

function probe(ev) {
  const p = state.placed;
  const e = entry();
  if (!p || !e) return;
  const px = Math.floor(ev.offsetX / state.frameScale);
  const py = Math.floor(ev.offsetY / state.frameScale);
  const mark = $('probe');
  mark.style.left = `${(px + 0.5) * state.frameScale}px`;
  mark.style.top = `${(py + 0.5) * state.frameScale}px`;
  mark.hidden = false;
  const out = $('result');
  out.innerHTML = '';
  if (p.zoomed) {
    mark.className = 'probe';
    out.append(el('span', { className: 'dim', textContent: 'The collision test takes the sprite at its own size: set the zoom to 100%.' }));
    return;
  }
  const code = isSpw()
    ? state.bank.memberCollides(e.slot, e.member, px - p.x, py - p.y)
    : state.bank.collides(e.slot, p.x, p.y, px, py);
  const hit = code === 1;
  mark.className = hit ? 'probe' : 'probe miss';
  out.dataset.collision = code;
  const call = isSpw() ? 'SPW_COLLISION' : 'SPR_COLLISION';
  const where = `(${px - p.x}, ${py - p.y}) from the hot spot`;
  out.append(el('span', { className: hit ? 'good' : 'bad', textContent: hit ? `Hit: ${call} finds a solid pixel at ${where}` : code === 0 ? `Miss: nothing solid at ${where}` : `${call} returned ${code}` }));
}

// ---- The grid of sprites ----

let thumbJob = 0;

function buildGrid() {
  const grid = $('grid');
  grid.innerHTML = '';
  const list = entries();
  list.forEach((e, i) => {
    const tile = el('button', { type: 'button', className: e.empty ? 'tile empty' : 'tile', title: e.empty ? `${label(e)}: empty` : `${label(e)}: ${e.width}×${e.height}` });
    tile.dataset.index = i;
    tile.setAttribute('role', 'option');
    if (!e.empty) tile.append(el('canvas', { width: 1, height: 1 }));
    tile.append(el('span', { className: 'n', textContent: label(e) }));
    grid.append(tile);
  });
  const shown = list.filter((e) => !e.empty).length;
  $('sprite-count').textContent = `${shown} of ${list.length} ${isSpw() ? 'members' : 'slots'}`;
  drawThumbnails();
}

// Thumbnails in the current mode, a batch at a time so the page stays responsive.
function drawThumbnails() {
  const job = ++thumbJob;
  const tiles = [...$('grid').children];
  let i = 0;
  const batch = () => {
    if (job !== thumbJob || !state.bank) return;
    for (const end = Math.min(tiles.length, i + 48); i < end; ++i) {
      const e = entries()[i];
      const canvas = tiles[i].querySelector('canvas');
      if (!canvas) continue;
      let frame;
      try {
        ({ frame } = drawEntry(e, state.mode, { effect: 'plain' }, 'checker', '', kThumb));
      } catch (err) {
        tiles[i].title += ` (${err.message})`;
        continue;
      }
      canvas.width = frame.width;
      canvas.height = frame.height;
      canvas.getContext('2d').putImageData(frame.toImageData(), 0, 0);
      frame.free();
    }
    if (i < tiles.length) setTimeout(batch, 0);
  };
  batch();
}

function markTiles() {
  const from = Number($('anim-from').value);
  const to = Number($('anim-to').value);
  for (const tile of $('grid').children) {
    const i = Number(tile.dataset.index);
    tile.classList.toggle('chosen', i === state.index);
    tile.classList.toggle('in-range', state.playing !== null && i >= Math.min(from, to) && i <= Math.max(from, to));
    tile.setAttribute('aria-selected', i === state.index);
  }
}

function choose(index, { scroll = true } = {}) {
  const list = entries();
  if (!list.length) return;
  state.index = Math.max(0, Math.min(list.length - 1, index));
  markTiles();
  if (scroll) $('grid').children[state.index]?.scrollIntoView({ block: 'nearest' });
  renderPreview();
  showSpriteInfo();
}

// The next (step 1) or previous (-1) sprite that is not empty.
function step(dir) {
  const list = entries();
  for (let i = state.index + dir; i >= 0 && i < list.length; i += dir) {
    if (!list[i].empty) return choose(i);
  }
}

// ---- Information ----

function dl(pairs) {
  const d = el('dl');
  for (const [k, v] of pairs) d.append(el('dt', { textContent: k }), el('dd', {}, v));
  return d;
}

function showBankInfo() {
  const box = $('bank-info');
  box.innerHTML = '';
  box.classList.remove('dim');
  const info = state.bank.info;
  const used = info.sprites.filter((e) => !e.empty).length;
  const format = info.format === 'index8' ? `8-bit indices, ${info.palette}-byte palette` : info.format === 'color16' ? '16-bit colours' : '32-bit colours';
  box.append(dl([
    ['Size', `${info.size.toLocaleString('en')} bytes`],
    ['Flags', el('span', { className: 'mono', textContent: hex(info.flags) })],
  ]));
  const flags = el('ul', { className: 'flags' });
  for (const [bit, words] of kFlagWords)
    if (info.flags & bit) flags.append(el('li', {}, el('code', { textContent: hex(bit) }), words));
  box.append(flags);
  box.append(dl([
    ['Format key', `${info.formatKey}: ${format}, ${kEncodingWords[info.encoding]}`],
    [info.spw ? 'Groups' : 'Slots', info.spw ? `${info.count} (${used} members)` : `${info.count} (${used} sprites, ${info.count - used} empty)`],
    ['Positions', info.storedPositions ? 'stored in every slot' : 'given by the caller'],
  ]));
  if (info.palette) {
    box.append(dl([['Palette', `${info.paletteEntriesUsed} of 256 entries used${info.paletteConverted ? ', converted for 16-bit drawing' : ''}`]]));
    const rgba = state.bank.paletteRgba(state.mode === '32' ? '565' : state.mode);
    const sw = el('div', { className: 'swatches', title: 'Palette entries 0 to 255' });
    for (let i = 0; i < 256; ++i) {
      const [r, g, b] = rgba.subarray(4 * i, 4 * i + 3);
      sw.append(el('span', { title: `${i}: #${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`, style: `background: rgb(${r}, ${g}, ${b})` }));
    }
    box.append(sw);
  }
}

function showSpriteInfo() {
  const box = $('sprite-info');
  box.innerHTML = '';
  const e = entry();
  if (!e) return;
  box.classList.remove('dim');
  if (e.empty) {
    box.append(dl([[isSpw() ? 'Member' : 'Slot', `${label(e)}: empty`]]));
    return;
  }
  box.append(dl([
    [isSpw() ? 'Member' : 'Slot', label(e)],
    ['Size', `${e.width} × ${e.height}`],
    ['Hot spot', `${e.hotX}, ${e.hotY}`],
    ['Stored at', e.stored ? `${e.stored.x}, ${e.stored.y}` : '—'],
    ['Empty lines', String(e.emptyLines)],
  ]));
  const t = el('table', { className: 'runs' });
  t.append(el('tr', {}, el('th'), ...['skip', 'copy', 'blend', 'shade'].map((k) => el('th', { textContent: k }))));
  t.append(el('tr', {}, el('td', { textContent: 'runs' }), ...Object.values(e.runs).map((v) => el('td', { textContent: v }))));
  t.append(el('tr', {}, el('td', { textContent: 'pixels' }), ...Object.values(e.pixels).map((v) => el('td', { textContent: v }))));
  box.append(t);
}

// ---- Opening and building banks ----

function openBytes(bytes, name) {
  let bank;
  try {
    bank = sb.openBank(bytes);
  } catch (err) {
    // A BankError says where the validator found the fault and what it is.
    status(`${name}: ${err.message}`, true);
    return false;
  }
  state.bank?.free();
  state.bank = bank;
  state.name = name;
  state.index = -1;
  stopAnimation();
  const info = bank.info;
  state.mode = naturalMode(info);
  $('mode').value = state.mode;
  const spw = info.spw;
  $('effect').disabled = spw;
  $('zoom').disabled = spw;
  if (spw) {
    $('effect').value = 'plain';
    $('zoom').value = 100;
  }
  syncControls();
  const last = Math.max(0, info.sprites.length - 1);
  $('anim-from').max = $('anim-to').max = last;
  $('anim-from').value = 0;
  $('anim-to').value = last;
  $('bank-title').textContent = `${name} · ${info.size.toLocaleString('en')} bytes · ${info.count} ${spw ? 'groups' : 'slots'}`;
  $('bank-title').classList.remove('dim');
  $('download-bank').disabled = false;
  buildGrid();
  showBankInfo();
  const first = info.sprites.findIndex((e) => !e.empty);
  choose(first < 0 ? 0 : first);
  document.body.dataset.bank = ++state.serial;
  status(`Opened ${name}: ${info.sprites.filter((e) => !e.empty).length} sprites, drawn in mode ${state.mode}`);
  return true;
}

async function openFile(file) {
  openBytes(new Uint8Array(await file.arrayBuffer()), file.name);
}

// RGBA pixels of an image file: our PNG reader for the values the sprbank
// tool reads, the browser's decoder for anything else.
async function imageOf(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  try {
    return { ...(await decodePng(bytes)), note: '' };
  } catch (err) {
    if (!(err instanceof PngError)) throw err;
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } catch {
      throw new Error(`${file.name}: ${err.message}`);
    }
    const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { width: bitmap.width, height: bitmap.height, data: new Uint8Array(d.buffer), note: `decoded by the browser (${err.message})` };
  }
}

const pending = { images: [], names: [] };

async function startBuild(files) {
  const list = [...files].sort((a, b) => a.name.localeCompare(b.name, 'en', { numeric: true }));
  pending.images = [];
  pending.names = [];
  const ol = $('build-list');
  ol.innerHTML = '';
  $('build-error').hidden = true;
  try {
    for (const f of list) {
      const img = await imageOf(f);
      pending.images.push(img);
      pending.names.push(f.name);
      ol.append(el('li', {}, f.name, el('span', { textContent: `${img.width}×${img.height}${img.note ? ` · ${img.note}` : ''}` })));
    }
  } catch (err) {
    status(err.message, true);
    return;
  }
  syncBuildOptions();
  $('build-dialog').showModal();
}

function syncBuildOptions() {
  const wide = $('build-target').value === '32';
  const format = $('build-format');
  format.querySelector('[value=color16]').disabled = wide;
  format.querySelector('[value=color32]').disabled = !wide;
  if (format.selectedOptions[0].disabled) format.value = 'index8';
  const palette = $('build-palette');
  palette.disabled = format.value !== 'index8';
  palette.querySelector('[value="2"]').disabled = wide;
  if (wide) palette.value = '4';
}

function build() {
  const format = $('build-format').value;
  const center = $('build-hot').value === 'center';
  const options = {
    target: $('build-target').value,
    format,
    palette: format === 'index8' ? Number($('build-palette').value) : undefined,
    encoding: $('build-encoding').value,
    shadow: $('build-shadow').checked,
  };
  const images = pending.images.map((img) => ({
    ...img,
    hotX: center ? Math.floor(img.width / 2) : 0,
    hotY: center ? Math.floor(img.height / 2) : 0,
  }));
  let bytes;
  try {
    bytes = sb.buildBank(images, options);
  } catch (err) {
    $('build-error').textContent = err.message;
    $('build-error').hidden = false;
    return false;
  }
  const name = pending.names.length === 1 ? pending.names[0].replace(/\.png$/i, '.spr') : 'sprites.spr';
  return openBytes(bytes, name);
}

function download(blob, name) {
  const a = el('a', { href: URL.createObjectURL(blob), download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function downloadBank() {
  if (state.bank) download(new Blob([state.bank.bytes()], { type: 'application/octet-stream' }), state.name);
}

function savePng() {
  const e = entry();
  if (!e || e.empty) return;
  const base = state.name.replace(/\.[^.]*$/, '') || 'sprite';
  $('frame').toBlob((blob) => download(blob, `${base}-${label(e)}-${state.mode}.png`), 'image/png');
}

// ---- Animation ----

function stopAnimation() {
  if (state.playing !== null) clearInterval(state.playing);
  state.playing = null;
  $('play').textContent = 'Play';
  markTiles();
}

function toggleAnimation() {
  if (state.playing !== null || !state.bank) return stopAnimation();
  const from = Math.min(Number($('anim-from').value), Number($('anim-to').value));
  const to = Math.max(Number($('anim-from').value), Number($('anim-to').value));
  const fps = Math.min(60, Math.max(1, Number($('anim-fps').value) || 8));
  let i = state.index >= from && state.index <= to ? state.index : from - 1;
  const tick = () => {
    for (let k = 0; k <= to - from; ++k) {
      i = i + 1 > to ? from : i + 1;
      if (!entries()[i]?.empty) break;
    }
    choose(i, { scroll: false });
  };
  state.playing = setInterval(tick, 1000 / fps);
  $('play').textContent = 'Pause';
  tick();
}

// ---- Controls and keys ----

function syncControls() {
  const effect = $('effect').value;
  $('level-box').hidden = effect !== 'trs';
  $('rgb-box').hidden = effect !== 'ecl' && effect !== 'omb';
  $('level-out').textContent = $('level').value;
  $('zoom-out').textContent = `${$('zoom').value}%`;
  $('colour').disabled = $('background').value !== 'colour';
  state.scale = $('scale').value;
}

function setMode(mode) {
  if (state.mode === mode) return;
  state.mode = mode;
  $('mode').value = mode;
  if (!state.bank) return;
  renderPreview();
  drawThumbnails();
  showBankInfo();
}

function onKey(ev) {
  const t = ev.target;
  const typing = t instanceof HTMLInputElement && t.type !== 'range' && t.type !== 'checkbox' && t.type !== 'color';
  if (typing || t instanceof HTMLSelectElement || ev.ctrlKey || ev.metaKey || ev.altKey || $('build-dialog').open) return;
  const zoom = $('zoom');
  const actions = {
    ArrowRight: () => step(1),
    ArrowDown: () => step(1),
    ArrowLeft: () => step(-1),
    ArrowUp: () => step(-1),
    PageDown: () => choose(state.index + 10),
    PageUp: () => choose(state.index - 10),
    Home: () => choose(entries().findIndex((e) => !e.empty)),
    End: () => choose(entries().findLastIndex((e) => !e.empty)),
    ' ': toggleAnimation,
    1: () => setMode('565'),
    2: () => setMode('555'),
    3: () => setMode('32'),
    '+': () => { zoom.value = Number(zoom.value) + 25; changed(); },
    '=': () => { zoom.value = Number(zoom.value) + 25; changed(); },
    '-': () => { zoom.value = Number(zoom.value) - 25; changed(); },
    0: () => { zoom.value = 100; changed(); },
    s: savePng,
    d: downloadBank,
    o: () => $('open-bank').click(),
    b: () => $('open-pngs').click(),
  };
  const act = actions[ev.key];
  if (!act || (t instanceof HTMLInputElement && t.type === 'range' && ev.key.startsWith('Arrow'))) return;
  ev.preventDefault();
  act();
}

function changed() {
  syncControls();
  renderPreview();
}

function wire() {
  $('open-bank').addEventListener('change', (ev) => { if (ev.target.files[0]) openFile(ev.target.files[0]); ev.target.value = ''; });
  $('open-pngs').addEventListener('change', (ev) => { if (ev.target.files.length) startBuild(ev.target.files); ev.target.value = ''; });
  $('download-bank').addEventListener('click', downloadBank);
  $('save-png').addEventListener('click', savePng);
  $('prev').addEventListener('click', () => step(-1));
  $('next').addEventListener('click', () => step(1));
  $('play').addEventListener('click', toggleAnimation);
  $('mode').addEventListener('change', (ev) => setMode(ev.target.value));
  $('controls').addEventListener('input', (ev) => { if (ev.target.id !== 'mode' && !ev.target.id.startsWith('anim')) changed(); });
  $('controls').addEventListener('submit', (ev) => ev.preventDefault());
  $('show-hot').addEventListener('change', layoutPreview);
  $('anim-from').addEventListener('change', markTiles);
  $('anim-to').addEventListener('change', markTiles);
  $('frame').addEventListener('click', probe);
  $('grid').addEventListener('click', (ev) => {
    const tile = ev.target.closest('.tile');
    if (tile && !tile.classList.contains('empty')) choose(Number(tile.dataset.index), { scroll: false });
  });
  $('build-target').addEventListener('change', syncBuildOptions);
  $('build-format').addEventListener('change', syncBuildOptions);
  $('build-form').addEventListener('submit', (ev) => {
    if (ev.submitter?.value === 'build' && !build()) ev.preventDefault();
  });
  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', layoutPreview);

  // Dropping files anywhere: one bank opens, PNG images build one.
  let depth = 0;
  const veil = $('drop-veil');
  window.addEventListener('dragenter', (ev) => { ev.preventDefault(); if (++depth === 1) veil.hidden = false; });
  window.addEventListener('dragleave', () => { if (--depth <= 0) { depth = 0; veil.hidden = true; } });
  window.addEventListener('dragover', (ev) => ev.preventDefault());
  window.addEventListener('drop', (ev) => {
    ev.preventDefault();
    depth = 0;
    veil.hidden = true;
    const files = [...(ev.dataTransfer?.files ?? [])];
    if (!files.length) return;
    const images = files.filter((f) => f.type.startsWith('image/') || /\.png$/i.test(f.name));
    if (images.length === files.length) startBuild(images);
    else if (files.length === 1) openFile(files[0]);
    else status('Drop one bank, or PNG images only', true);
  });
}

async function start() {
  wire();
  syncControls();
  try {
    sb = await instantiate(createSprbank, createSprbankAuthor); // the loaders bundled before this file
  } catch (err) {
    status(`The library did not load: ${err.message}`, true);
    return;
  }
  document.body.dataset.ready = '1';
  status('Ready: open a bank, or build one from PNG images. Files stay on this computer.');
}

start();
