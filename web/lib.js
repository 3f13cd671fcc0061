// The typed layer over the library's C API in WebAssembly: banks, frames and
// the calls on them. Everything that draws, checks or encodes runs in the
// library; this file only moves bytes in and out of its memory, picks the
// export for a call and turns failures into exceptions.

// Display modes: the library's number for each and its bytes per pixel.
const kModes = {
  565: { index: 0, bytes: 2 },
  555: { index: 1, bytes: 2 },
  32: { index: 2, bytes: 4 },
};

const kFormats = ['index8', 'color16', 'color32'];
const kPalettes = [0, 2, 4]; // bytes per palette entry; 0 for none
const kEncodings = ['simple', 'alpha', 'halving'];
const kRunKinds = ['skip', 'copy', 'blend', 'shade'];

const kFlagSpw = 0x0001;
const kFlagPalette32 = 0x0008;
const kFlagPaletteConverted = 0x0400;
const kNoIndex = 0xffffffff;

// Layout of SprCheck in 32-bit WebAssembly: code, slot, member, line, then the
// 64-bit offset at 16 and the message at 24.
const kCheckSize = 152;
const kCheckOffset = 16;
const kCheckMessage = 24;

function modeOf(mode) {
  const m = kModes[String(mode)];
  if (!m) throw new RangeError(`display mode ${mode}: expected '565', '555' or '32'`);
  return m;
}

function byteArrayOf(bytes, what) {
  if (bytes instanceof Uint8Array || bytes instanceof Uint8ClampedArray) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  throw new TypeError(`${what}: expected bytes (a Uint8Array, an ArrayBuffer or a typed array)`);
}

function integer(value, what, min, max) {
  if (!Number.isInteger(value) || value < min || value > max)
    throw new RangeError(`${what}: expected an integer from ${min} to ${max}, got ${value}`);
  return value;
}

const level = (value, what) => integer(value, what, 0, 31);
const coordinate = (value, what) => integer(value, what, -0x80000000, 0x7fffffff);
const unsigned = (value, what) => integer(value, what, 0, 0xffffffff);

/** A bank the validator refused: what was wrong and where. */
export class BankError extends Error {
  constructor(check) {
    super(`invalid bank at byte ${check.offset}: ${check.message} (${check.codeName})`);
    this.name = 'BankError';
    this.code = check.code;
    this.codeName = check.codeName;
    this.offset = check.offset;
    this.slot = check.slot;
    this.member = check.member;
    this.line = check.line;
    this.checkMessage = check.message;
  }
}

// Memory of one WebAssembly instance.
class Memory {
  constructor(module) { this.m = module; }

  get u8() { return this.m.HEAPU8; }
  get i32() { return this.m.HEAP32; }
  get u32() { return this.m.HEAPU32; }

  alloc(size) {
    const p = this.m._malloc(Math.max(1, size));
    if (!p) throw new RangeError(`out of WebAssembly memory for ${size} bytes`);
    return p;
  }

  free(p) { if (p) this.m._free(p); }

  copyIn(bytes) {
    const p = this.alloc(bytes.length);
    this.u8.set(bytes, p);
    return p;
  }

  copyOut(p, size) { return this.u8.slice(p, p + size); }

  string(p) { return this.m.UTF8ToString(p); }

  // Runs body(p) with `bytes` copied to p for the time of the call.
  with(bytes, body) {
    const p = this.copyIn(bytes);
    try {
      return body(p);
    } finally {
      this.free(p);
    }
  }
}

// The two instances: the library (banks and frames live in its memory) and
// the authoring code (banks are copied there to be checked, read or built).
// Plus the current display mode and a scratch area in the library's memory
// for the small records the calls take.
class Core extends Memory {
  constructor(library, author) {
    super(library);
    this.author = new Memory(author);
    this.mode = null;
    this.scratch = this.alloc(256);
    this.rowFields = author._sprweb_row_fields();
  }

  authorError() { return this.author.string(this.author.m._sprweb_error()); }

  // SprDll_Init for a mode, unless the library is in it already.
  useMode(mode) {
    const m = modeOf(mode);
    if (this.mode === m) return;
    const config = this.scratch + 64;
    this.m._sprweb_display_config(m.index, config);
    const name = this.scratch + 80;
    this.u8.set([...'PentiumII'].map((c) => c.charCodeAt(0)).concat(0), name);
    this.m._SprDll_Free();
    if (this.m._SprDll_Init(name, config, 0) !== 0) throw new Error('the library refused its configuration');
    this.mode = m;
  }

  // The validator's verdict on bank bytes: with the member counts given, or
  // else with the group sizes an SPW bank's layout implies.
  check(bytes, memberCounts) {
    if (memberCounts) {
      const counts = memberCounts.map((n, i) => unsigned(n, `member count ${i}`));
      const report = this.alloc(kCheckSize + 4 * counts.length);
      try {
        this.u32.set(counts, (report + kCheckSize) >> 2);
        this.with(bytes, (p) => this.m._SprBank_ValidateSpw(p, bytes.length, report + kCheckSize, counts.length, report));
        return this.report(this, report, counts);
      } finally {
        this.free(report);
      }
    }
    const a = this.author;
    const report = a.alloc(kCheckSize + 8);
    const out = report + kCheckSize;
    try {
      const ran = a.with(bytes, (p) => a.m._sprweb_validate(p, bytes.length, report, out, out + 4));
      if (!ran) throw new Error(this.authorError());
      const at = a.u32[out >> 2];
      const counts = Array.from(a.u32.subarray(at >> 2, (at >> 2) + a.u32[(out + 4) >> 2]));
      a.free(at);
      return this.report(a, report, counts);
    } finally {
      a.free(report);
    }
  }

  // An SprCheck record in `memory` at `report`, as an object.
  report(memory, report, counts) {
    const u32 = memory.u32;
    const index = (v) => (v === kNoIndex ? null : v);
    const code = memory.i32[report >> 2];
    return {
      ok: code === 0,
      code,
      codeName: this.author.string(this.author.m._sprweb_check_name(code)),
      slot: index(u32[(report >> 2) + 1]),
      member: index(u32[(report >> 2) + 2]),
      line: index(u32[(report >> 2) + 3]),
      offset: u32[(report + kCheckOffset) >> 2] + 2 ** 32 * u32[(report + kCheckOffset + 4) >> 2],
      message: memory.string(report + kCheckMessage),
      memberCounts: code === 0 ? counts : null,
    };
  }

  // What a checked bank holds, read by the authoring code.
  describe(bytes) {
    const a = this.author;
    const header = a.alloc(40 + 8);
    const out = header + 40;
    try {
      const ran = a.with(bytes, (p) => a.m._sprweb_describe(p, bytes.length, header, out, out + 4));
      if (!ran) throw new Error(this.authorError());
      const h = Array.from(a.u32.subarray(header >> 2, (header >> 2) + 10));
      const table = a.u32[out >> 2];
      const rows = a.u32[(out + 4) >> 2];
      const f = this.rowFields;
      const v = a.i32.slice(table >> 2, (table >> 2) + rows * f);
      a.free(table);
      const spw = h[5] !== 0;
      const stored = h[6] !== 0;
      const sprites = [];
      for (let r = 0; r < rows; ++r) {
        const row = v.subarray(r * f, (r + 1) * f);
        const counts = (at) => Object.fromEntries(kRunKinds.map((k, i) => [k, row[at + i]]));
        sprites.push({
          slot: row[0],
          member: spw ? row[1] : null,
          empty: row[2] === 0,
          width: row[3],
          height: row[4],
          hotX: row[5],
          hotY: row[6],
          stored: stored && row[2] ? { x: row[7], y: row[8] } : null,
          runs: counts(9),
          pixels: counts(13),
          emptyLines: row[17],
        });
      }
      return {
        size: bytes.length,
        flags: h[0],
        formatKey: h[1],
        format: kFormats[h[2]],
        palette: kPalettes[h[3]],
        encoding: kEncodings[h[4]],
        spw,
        storedPositions: stored,
        paletteConverted: h[7] !== 0,
        count: h[8],
        paletteEntriesUsed: h[2] === 0 ? h[9] : 0,
        sprites,
      };
    } finally {
      a.free(header);
    }
  }
}

/** A checked bank in the library's memory. */
export class Bank {
  constructor(core, bytes, memberCounts) {
    this.core = core;
    this.size = bytes.length;
    this.ptr = core.copyIn(bytes);
    this.memberCounts = memberCounts;
    this.prepared = new Map();
    this.refresh();
  }

  refresh() { this.info = this.core.describe(this.bytes()); }

  live() {
    if (!this.ptr) throw new Error('the bank was freed');
    return this.ptr;
  }

  /** Gives the bank's memory back (and that of its copies for other modes). */
  free() {
    for (const b of this.prepared.values()) if (b !== this) b.free();
    this.prepared.clear();
    this.core.free(this.ptr);
    this.ptr = 0;
  }

  /** The bank's bytes as they are now (palette operations change them). */
  bytes() { return this.core.copyOut(this.live(), this.size); }

  clone() { return new Bank(this.core, this.bytes(), this.memberCounts); }

  /**
   * The bank ready to draw in a mode: a 4-byte palette not yet converted is
   * converted for the 16-bit modes (SPR_CONVPAL16) in a copy kept with this
   * bank; otherwise the bank itself.
   */
  preparedFor(mode) {
    modeOf(mode);
    const f = this.info.flags;
    if (String(mode) === '32' || !(f & kFlagPalette32) || f & kFlagPaletteConverted) return this;
    let b = this.prepared.get(String(mode));
    if (!b) {
      b = this.clone();
      b.convertPalette16(mode);
      this.prepared.set(String(mode), b);
    }
    return b;
  }

  /** GET_NBSPR: slots, or groups of an SPW bank. */
  get count() { return this.core.m._GET_NBSPR(this.live()) >>> 0; }

  /** GET_SPRT. */
  spriteSize(number) {
    const c = this.core;
    c.m._GET_SPRT(this.live(), unsigned(number, 'sprite'), c.scratch);
    return { width: c.u32[c.scratch >> 2], height: c.u32[(c.scratch >> 2) + 1] };
  }

  /** GET_SPROFF; null for an out-of-range number or an empty slot. */
  hotSpot(number) {
    const c = this.core;
    c.i32.set([0x7fffffff, 0x7fffffff], c.scratch >> 2);
    c.m._GET_SPROFF(this.live(), unsigned(number, 'sprite'), c.scratch);
    const x = c.i32[c.scratch >> 2];
    const y = c.i32[(c.scratch >> 2) + 1];
    return x === 0x7fffffff && y === 0x7fffffff ? null : { x, y };
  }

  /** MOD_SPROFF. */
  setHotSpot(number, x, y) {
    this.core.m._MOD_SPROFF(this.live(), coordinate(x, 'x'), coordinate(y, 'y'), unsigned(number, 'sprite'));
    this.changed();
  }

  /** SPR_COLLISION: 1 when (px, py) falls on a solid pixel of the sprite placed at (x, y). */
  collides(number, x, y, px, py) {
    const c = this.core;
    c.i32.set([coordinate(px, 'px'), coordinate(py, 'py')], c.scratch >> 2);
    return c.m._SPR_COLLISION(this.live(), c.scratch, coordinate(x, 'x'), coordinate(y, 'y'), unsigned(number, 'sprite'));
  }

  /** SPW_COLLISION for a member placed at (0, 0). */
  memberCollides(group, member, px, py) {
    this.checkMember(group, member);
    const c = this.core;
    c.i32.set([coordinate(px, 'px'), coordinate(py, 'py')], c.scratch >> 2);
    return c.m._SPW_COLLISION(this.live(), c.scratch, group, member);
  }

  // The calls on SPW members are safe for the members the check covered.
  checkMember(group, member) {
    unsigned(group, 'group');
    unsigned(member, 'member');
    if (!(this.info.flags & kFlagSpw) || group >= this.memberCounts.length) return;
    const n = this.memberCounts[group];
    if (member >= n && n > 0)
      throw new RangeError(`member ${member} of group ${group}: the group's table has ${n} entries`);
  }

  /** The palette area (512 or 1024 bytes), or null for a bank of colours. */
  palette() {
    const bytes = this.info.palette * 256;
    return bytes ? this.core.copyOut(this.live() + 4, bytes) : null;
  }

  /** The palette's working colours as RGBA bytes, read in a display mode (16-bit entries) or as B, G, R entries. */
  paletteRgba(mode) {
    const bytes = this.info.palette * 256;
    if (!bytes) return null;
    const c = this.core;
    const wide = this.info.palette === 4 && !this.info.paletteConverted;
    const m = wide ? kModes[32] : modeOf(mode);
    let from = this.live() + 4;
    let scratch = 0;
    if (!wide && this.info.palette === 4) {
      // Working colours are the first two bytes of each 4-byte entry.
      scratch = c.alloc(512);
      for (let i = 0; i < 256; ++i) c.u8.copyWithin(scratch + 2 * i, from + 4 * i, from + 4 * i + 2);
      from = scratch;
    }
    const out = c.alloc(1024);
    c.m._sprweb_display_to_rgba(m.index, from, 256, out);
    const rgba = c.copyOut(out, 1024);
    c.free(out);
    c.free(scratch);
    return rgba;
  }

  // ---- Palette operations (they change the bank in place) ----

  /** SPR_CONVPAL16 for a display mode. */
  convertPalette16(mode) { this.paletteCall(mode, (m, p) => m._SPR_CONVPAL16(p)); }
  /** SPR_CONVPAL32 for a display mode. */
  convertPalette32(mode) { this.paletteCall(mode, (m, p) => m._SPR_CONVPAL32(p)); }
  /** SPR_REPAL: re-tints the last tintCount entries; source is a saved palette or null. */
  tintPalette(mode, tintCount, red, green, blue, source = null) {
    this.withSource(source, (s) =>
      this.paletteCall(mode, (m, p) =>
        m._SPR_REPAL(p, s, integer(tintCount, 'tint count', 0, 256), unsigned(red, 'red'), unsigned(green, 'green'),
          unsigned(blue, 'blue'))));
  }
  /** SPR_OMBREPAL: darkens every entry by level 0..31; source is a saved palette or null. */
  darkenPalette(mode, amount, source = null) {
    this.withSource(source, (s) => this.paletteCall(mode, (m, p) => m._SPR_OMBREPAL(p, level(amount, 'level'), s)));
  }
  /** SPR_SAVPAL: a copy of the palette area. */
  savePalette() {
    const bytes = this.info.palette * 256;
    if (!bytes) return null;
    const c = this.core;
    const save = c.alloc(bytes);
    c.m._SPR_SAVPAL(this.live(), save);
    const out = c.copyOut(save, bytes);
    c.free(save);
    return out;
  }
  /** SPR_RESTOPAL: from a saved palette, or from the reference colours when saved is null. */
  restorePalette(mode, saved = null) {
    this.withSource(saved, (s) => this.paletteCall(mode, (m, p) => m._SPR_RESTOPAL(p, s)));
  }
  /** CONV_SPR32_64: a bank of 16-bit colours from 5-5-5 to 5-6-5. */
  convert555To565() {
    this.core.m._CONV_SPR32_64(this.live());
    this.changed();
  }

  paletteCall(mode, call) {
    this.core.useMode(mode);
    call(this.core.m, this.live());
    this.changed();
  }

  withSource(source, body) {
    if (source === null || source === undefined) return body(0);
    const bytes = byteArrayOf(source, 'palette');
    const need = this.info.palette * 256;
    if (!need || bytes.length !== need) throw new RangeError(`a saved palette of this bank has ${need} bytes`);
    const p = this.core.copyIn(bytes);
    try {
      return body(p);
    } finally {
      this.core.free(p);
    }
  }

  changed() {
    for (const b of this.prepared.values()) if (b !== this) b.free();
    this.prepared.clear();
    this.refresh();
  }
}

// The drawing families by their effect names, each calling its export.
const kFamilies = {
  plain: (m, b, s, x, y, n) => m._AFF_SPR(b, s, x, y, n),
  trs50: (m, b, s, x, y, n) => m._AFF_SPRTRS50(b, s, x, y, n),
  trs: (m, b, s, x, y, n, o) => m._AFF_SPRTRS(b, s, x, y, n, level(o.level ?? 31, 'level')),
  alpha: (m, b, s, x, y, n) => m._AFF_SPRALPHA(b, s, x, y, n),
  ecl: (m, b, s, x, y, n, o) => m._AFF_SPRECL(b, s, x, y, n, ...rgbOf(o)),
  omb: (m, b, s, x, y, n, o) => m._AFF_SPROMB(b, s, x, y, n, ...rgbOf(o)),
};

function rgbOf(options) {
  const rgb = options.rgb ?? [0, 0, 0];
  if (!Array.isArray(rgb) || rgb.length !== 3) throw new TypeError('rgb: expected [red, green, blue]');
  return rgb.map((v, i) => level(v, ['red', 'green', 'blue'][i]));
}

/** The effect names draw() takes. */
export const effects = Object.freeze(Object.keys(kFamilies));

/** What SprDraw, SprDrawMember, SprHit and SprGetZone return: each value means one thing. */
export const results = Object.freeze({
  DRAWN: 1, EMPTY: 2, MISS: 0, BAD_OPTIONS: -1, OUT_OF_RANGE: -2, CANNOT_DRAW: -3, NO_TABLE: -4,
});

const kMirrors = { x: 1, y: 2, xy: 3 };
const kOptionsAt = 160; // SprDrawOptions (32 bytes) in the scratch area

// Whether a call takes the calls with options: mirroring, an effect at a
// size, or (members) any effect or size.
function usesOptions(options, member) {
  const effect = options.effect ?? 'plain';
  return options.mirror !== undefined || (options.zoom !== undefined && (member || effect !== 'plain')) ||
    (member && effect !== 'plain');
}

// SprDrawOptions written to the scratch area, checked as the families check their arguments.
function writeOptions(core, options) {
  const effect = Object.keys(kFamilies).indexOf(options.effect ?? 'plain');
  if (effect < 0) throw new RangeError(`effect '${options.effect}': expected one of ${effects.join(', ')}`);
  const mirror = options.mirror === undefined ? 0 : kMirrors[options.mirror];
  if (mirror === undefined) throw new RangeError(`mirror '${options.mirror}': expected 'x', 'y' or 'xy'`);
  const { width, height } = options.zoom ?? { width: 0, height: 0 };
  const sized = options.zoom !== undefined;
  const rgb = effect >= 4 ? rgbOf(options) : [0, 0, 0];
  const p = core.scratch + kOptionsAt;
  core.u32.set([effect, effect === 2 ? level(options.level ?? 31, 'level') : 0, ...rgb, mirror,
    sized ? integer(width, 'zoom width', 1, 65535) : 0, sized ? integer(height, 'zoom height', 1, 65535) : 0], p >> 2);
  return p;
}

/** A frame buffer of one display mode in the library's memory, with its clip rectangle. */
export class Frame {
  constructor(core, mode, width, height) {
    this.core = core;
    this.mode = String(mode);
    this.m = modeOf(mode);
    this.width = integer(width, 'width', 1, 16384);
    this.height = integer(height, 'height', 1, 16384);
    this.ptr = core.alloc(width * height * this.m.bytes + 28);
    this.surface = this.ptr + width * height * this.m.bytes;
    this.surface += (4 - (this.surface & 3)) & 3;
    this.core.u8.fill(0, this.ptr, this.surface);
    this.setClip(0, 0, width, height);
  }

  live() {
    if (!this.ptr) throw new Error('the frame was freed');
    return this.ptr;
  }

  free() {
    this.core.free(this.ptr);
    this.ptr = 0;
  }

  /** The clip rectangle (right and bottom exclusive); it must lie inside the frame. */
  setClip(left, top, right, bottom) {
    integer(left, 'clip left', 0, this.width);
    integer(right, 'clip right', left, this.width);
    integer(top, 'clip top', 0, this.height);
    integer(bottom, 'clip bottom', top, this.height);
    this.clip = { left, top, right, bottom };
    this.core.u32.set([this.live(), this.width], this.surface >> 2);
    this.core.i32.set([top, bottom, left, right], (this.surface >> 2) + 2);
  }

  /** The frame's pixels: a view into the library's memory, valid until the next call into the module. */
  pixels() {
    const n = this.width * this.height;
    const p = this.live();
    return this.m.bytes === 2
      ? new Uint16Array(this.core.m.HEAPU16.buffer, p, n)
      : new Uint32Array(this.core.m.HEAPU32.buffer, p, n);
  }

  /** Every pixel the mode's nearest colour to an 8-bit one. */
  fill(red, green, blue) {
    const v = this.core.m._sprweb_display_pixel(this.m.index, red & 255, green & 255, blue & 255);
    this.pixels().fill(v);
  }

  /**
   * Draws sprite `number` with its hot spot at (x, y): plainly, with an effect
   * (options.effect: 'plain', 'trs50', 'trs' with options.level, 'alpha',
   * 'ecl' or 'omb' with options.rgb), zoomed (options.zoom: {width, height})
   * or mirrored round the hot spot (options.mirror: 'x', 'y' or 'xy').
   * Mirroring, or an effect with zoom, draws through SprDraw (see results);
   * the rest through the effect's own export. Returns what the export
   * returned (1 when drawn).
   */
  draw(bank, number, x, y, options = {}) {
    const core = this.core;
    const b = bank.preparedFor(this.mode);
    core.useMode(this.mode);
    const args = [core.m, b.live(), this.surface, coordinate(x, 'x'), coordinate(y, 'y')];
    unsigned(number, 'sprite');
    const effect = options.effect ?? 'plain';
    if (usesOptions(options, false)) return core.m._SprDraw(...args.slice(1), number, writeOptions(core, options));
    if (options.zoom) {
      const { width, height } = options.zoom;
      return core.m._AFF_SPRZOOM(...args.slice(1), integer(width, 'zoom width', 1, 65535),
        integer(height, 'zoom height', 1, 65535), number);
    }
    const family = kFamilies[effect];
    if (!family) throw new RangeError(`effect '${effect}': expected one of ${effects.join(', ')}`);
    return family(...args, number, options);
  }

  /**
   * AFF_SPW: member `member` of group `group` of an SPW bank. The call draws
   * at the surface's origin; (x, y) moves that origin into the frame. With
   * an effect, zoom or mirror (options as draw takes them), SprDrawMember.
   */
  drawMember(bank, group, member, x = 0, y = 0, options = {}) {
    bank.checkMember(group, member);
    const b = bank.preparedFor(this.mode);
    const c = this.core;
    c.useMode(this.mode);
    if (usesOptions(options, true)) {
      const o = writeOptions(c, options);
      return this.atOrigin(x, y, (s) => c.m._SprDrawMember(b.live(), s, group, member, o));
    }
    return this.atOrigin(x, y, (s) => c.m._AFF_SPW(b.live(), s, group, member));
  }

  /**
   * SprHit in this frame's mode: 1 (results.DRAWN) when (px, py) falls on a
   * solid pixel of the sprite drawn at (x, y) with these options (zoom and
   * mirror count, the effect does not), 0 when not, else SprDraw's failure.
   */
  hit(bank, number, x, y, px, py, options = {}) {
    const c = this.core;
    const b = bank.preparedFor(this.mode);
    c.useMode(this.mode);
    const o = writeOptions(c, options);
    c.i32.set([coordinate(px, 'px'), coordinate(py, 'py')], c.scratch >> 2);
    return c.m._SprHit(b.live(), c.scratch, coordinate(x, 'x'), coordinate(y, 'y'), unsigned(number, 'sprite'), o);
  }

  // Calls `call` with a surface whose origin is (x, y) of this frame and
  // whose clip rectangle is this frame's, moved with it.
  atOrigin(x, y, call) {
    if (x === 0 && y === 0) return call(this.surface);
    integer(x, 'x', 0, this.width);
    integer(y, 'y', 0, this.height);
    const s = this.core.scratch + 128;
    const c = this.clip;
    this.core.u32.set([this.live() + (y * this.width + x) * this.m.bytes, this.width], s >> 2);
    this.core.i32.set([c.top - y, c.bottom - y, c.left - x, c.right - x], (s >> 2) + 2);
    return call(s);
  }

  /**
   * GET_SPRZ: the visible rectangle of the sprite drawn at (x, y). With zoom
   * or mirror (options as draw takes them), SprGetZone in this frame's mode,
   * and the call's result as `result`.
   */
  zone(bank, number, x, y, options = {}) {
    const c = this.core;
    c.i32.fill(0, c.scratch >> 2, (c.scratch >> 2) + 4);
    const args = [this.surface, coordinate(x, 'x'), coordinate(y, 'y'), unsigned(number, 'sprite')];
    if (options.mirror === undefined && options.zoom === undefined) {
      c.m._GET_SPRZ(bank.live(), ...args, c.scratch);
      return this.zoneOut();
    }
    const b = bank.preparedFor(this.mode);
    c.useMode(this.mode);
    const result = c.m._SprGetZone(b.live(), ...args, writeOptions(c, options), c.scratch);
    return { ...this.zoneOut(), result };
  }

  /** GET_SPWZ: the visible rectangle of an SPW member as drawMember(bank, group, member, x, y) draws it. */
  memberZone(bank, group, member, x = 0, y = 0) {
    bank.checkMember(group, member);
    const c = this.core;
    c.i32.fill(0, c.scratch >> 2, (c.scratch >> 2) + 4);
    this.atOrigin(x, y, (s) => c.m._GET_SPWZ(bank.live(), s, group, member, c.scratch));
    const z = this.zoneOut();
    return { ...z, left: z.left + x, top: z.top + y };
  }

  zoneOut() {
    const [left, top, width, height] = this.core.i32.subarray(this.core.scratch >> 2, (this.core.scratch >> 2) + 4);
    return { left, top, width, height };
  }

  /** The frame as RGBA bytes (channels widened to 8 bits, alpha 255). */
  toRgba() {
    const c = this.core;
    const n = this.width * this.height;
    const out = c.alloc(4 * n);
    c.m._sprweb_display_to_rgba(this.m.index, this.live(), n, out);
    const rgba = new Uint8ClampedArray(c.u8.buffer.slice(out, out + 4 * n));
    c.free(out);
    return rgba;
  }

  /** The frame as an ImageData for a canvas (an object of the same shape where there is no ImageData). */
  toImageData() {
    const data = this.toRgba();
    if (typeof ImageData === 'function') return new ImageData(data, this.width, this.height);
    return { width: this.width, height: this.height, data, colorSpace: 'srgb' };
  }
}

const kTargets = { 565: 0, 555: 1, 32: 2 };

/** The library, loaded: banks, frames and bank building. */
export class Sprbank {
  constructor(library, author) {
    this.core = new Core(library, author);
  }

  /** The validator's verdict, without throwing: { ok, code, codeName, offset, slot, member, line, message, memberCounts }. */
  validate(bytes, options = {}) {
    return this.core.check(byteArrayOf(bytes, 'bank'), options.memberCounts ?? null);
  }

  /**
   * A bank from its bytes (copied), checked first: a bank the validator
   * refuses throws a BankError. SPW banks are checked with the member counts
   * given, or else with the group sizes their layout implies.
   */
  openBank(bytes, options = {}) {
    const b = byteArrayOf(bytes, 'bank');
    const check = this.validate(b, options);
    if (!check.ok) throw new BankError(check);
    return new Bank(this.core, b, check.memberCounts);
  }

  /** A frame of a display mode ('565', '555' or '32'), all pixels 0, clipped to itself. */
  createFrame(mode, width, height) { return new Frame(this.core, mode, width, height); }

  /** The run kernels that draw: 'simd128', or 'scalar' in a build without SIMD rows. */
  kernels() { return this.core.string(this.core.m._SprDll_Kernels()); }

  /** The pixel of a mode nearest to an 8-bit colour. */
  displayPixel(mode, red, green, blue) {
    return this.core.m._sprweb_display_pixel(modeOf(mode).index, red & 255, green & 255, blue & 255) >>> 0;
  }

  /**
   * A bank built from RGBA images (straight alpha, as a canvas gives them),
   * one sprite per image in slot order, with the encoder's options: format
   * ('index8', 'color16', 'color32'), palette (2 or 4, index8 only), encoding
   * ('simple', 'alpha', 'halving'; 'alpha' by default), target ('565', '555',
   * '32'), shadow, storedPositions. Images carry width, height, data and
   * optionally hotX, hotY, storedX, storedY.
   */
  buildBank(images, options) {
    const c = this.core.author;
    const format = kFormats.indexOf(options.format);
    if (format < 0) throw new RangeError(`format '${options.format}': expected ${kFormats.join(', ')}`);
    const palette = format === 0 ? kPalettes.indexOf(options.palette) : 0;
    if (palette <= 0 && format === 0) throw new RangeError('palette: index8 banks need a palette of 2 or 4 bytes an entry');
    if (format !== 0 && options.palette) throw new RangeError('palette: only index8 banks have one');
    const encoding = kEncodings.indexOf(options.encoding ?? 'alpha');
    if (encoding < 0) throw new RangeError(`encoding '${options.encoding}': expected ${kEncodings.join(', ')}`);
    const target = kTargets[String(options.target)];
    if (target === undefined) throw new RangeError(`target '${options.target}': expected '565', '555' or '32'`);
    if (!Array.isArray(images) || images.length === 0) throw new RangeError('no images');
    let total = 0;
    const geometry = images.map((img, i) => {
      const w = integer(img.width, `image ${i} width`, 1, 65535);
      const h = integer(img.height, `image ${i} height`, 1, 65535);
      if (byteArrayOf(img.data, `image ${i} data`).length !== 4 * w * h)
        throw new RangeError(`image ${i}: expected ${4 * w * h} bytes of RGBA`);
      total += 4 * w * h;
      const opt = (v, what) => integer(v ?? 0, `image ${i} ${what}`, -32768, 65535);
      return [w, h, opt(img.hotX, 'hotX'), opt(img.hotY, 'hotY'), opt(img.storedX, 'storedX'), opt(img.storedY, 'storedY')];
    });
    const pixels = c.alloc(total);
    const geo = c.alloc(24 * images.length);
    const opts = c.alloc(24 + 4);
    try {
      let at = pixels;
      for (const img of images) {
        const d = byteArrayOf(img.data, 'image');
        c.u8.set(d, at);
        at += d.length;
      }
      c.i32.set(geometry.flat(), geo >> 2);
      c.u32.set([format, palette, encoding, target, options.shadow ? 1 : 0, options.storedPositions ? 1 : 0], opts >> 2);
      const bank = c.m._sprweb_build(pixels, geo, images.length, opts, opts + 24);
      if (!bank) throw new RangeError(this.core.authorError());
      const out = c.copyOut(bank, c.u32[(opts + 24) >> 2]);
      c.free(bank);
      return out;
    } finally {
      c.free(pixels);
      c.free(geo);
      c.free(opts);
    }
  }
}

/**
 * Instantiates the library and the authoring code from their Emscripten
 * loaders. options.library and options.author go to each loader
 * (wasmBinary, locateFile, ...).
 */
export async function instantiate(createLibrary, createAuthor, options = {}) {
  const [library, author] = await Promise.all([
    createLibrary({ ...options.library }),
    createAuthor({ ...options.author }),
  ]);
  return new Sprbank(library, author);
}
