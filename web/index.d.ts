// Types of the sprbank module: the library's C API in WebAssembly behind
// banks and frames.

declare global {
  // Resolves where the DOM's types are not loaded (Node); merges with them where they are.
  interface ImageData {}
}

/** Bytes as the calls take them. */
export type Bytes = ArrayBuffer | ArrayBufferView;

/** A display mode: RGB565, RGB555, or 4-byte pixels (blue, green, red, fourth byte). */
export type Mode = '565' | '555' | '32';

/** Drawing families by the names the sprbank tool uses. */
export type Effect = 'plain' | 'trs50' | 'trs' | 'alpha' | 'ecl' | 'omb';

export type PixelFormat = 'index8' | 'color16' | 'color32';
export type LineEncoding = 'simple' | 'alpha' | 'halving';
export type RunKind = 'skip' | 'copy' | 'blend' | 'shade';

/** Options of one Emscripten loader. */
export interface ModuleOptions {
  /** The .wasm file's bytes, when you have them already. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** Where to fetch a file the loader needs (the .wasm) from. */
  locateFile?(name: string, prefix: string): string;
  [option: string]: unknown;
}

export interface LoadOptions {
  /** For sprbank.wasm: the C API (drawing, queries, palettes, the validator). */
  library?: ModuleOptions;
  /** For sprbank-author.wasm: checking banks of either kind, reading them back, building them. */
  author?: ModuleOptions;
}

/** Loads the library: in a browser the .wasm files beside the module are fetched, in Node read from disk. */
export function load(options?: LoadOptions): Promise<Sprbank>;

/** The validator's verdict on a bank. */
export interface CheckResult {
  ok: boolean;
  /** SPR_CHECK_* code: 0 when the bank is well formed. */
  code: number;
  /** The code's name, such as "SPR_CHECK_ALPHA". */
  codeName: string;
  /** Byte offset of the fault (or the first byte past the end a reader would need). */
  offset: number;
  slot: number | null;
  member: number | null;
  line: number | null;
  message: string;
  /** For a well-formed SPW bank, the member count of each group its calls may be given; else empty or null. */
  memberCounts: number[] | null;
}

/** A bank the validator refused. */
export class BankError extends Error {
  readonly name: 'BankError';
  readonly code: number;
  readonly codeName: string;
  readonly offset: number;
  readonly slot: number | null;
  readonly member: number | null;
  readonly line: number | null;
  /** The validator's own sentence. */
  readonly checkMessage: string;
}

export type RunCounts = Record<RunKind, number>;

/** One slot of a bank, or one member of a group of an SPW bank. */
export interface SpriteInfo {
  slot: number;
  /** The member within group `slot` of an SPW bank; null for other banks. */
  member: number | null;
  empty: boolean;
  width: number;
  height: number;
  hotX: number;
  hotY: number;
  /** The stored position, in banks that keep one (flag 0x0800). */
  stored: { x: number; y: number } | null;
  runs: RunCounts;
  pixels: RunCounts;
  emptyLines: number;
}

export interface BankInfo {
  size: number;
  flags: number;
  /** 0..59: line encoding, pixel format and palette kind. */
  formatKey: number;
  format: PixelFormat;
  /** Bytes per palette entry: 2, 4, or 0 for banks of colours. */
  palette: 0 | 2 | 4;
  encoding: LineEncoding;
  spw: boolean;
  storedPositions: boolean;
  paletteConverted: boolean;
  /** Slots, or groups of an SPW bank. */
  count: number;
  /** Distinct palette entries the sprites use (palette-indexed banks). */
  paletteEntriesUsed: number;
  sprites: SpriteInfo[];
}

export interface Zone {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A checked bank in the library's memory. Free it when done. */
export class Bank {
  readonly size: number;
  readonly info: BankInfo;
  /** For SPW banks, the member count of each group the check covered. */
  readonly memberCounts: number[];
  /** GET_NBSPR. */
  readonly count: number;
  free(): void;
  /** The bank's bytes as they are now. */
  bytes(): Uint8Array;
  clone(): Bank;
  /** The bank ready to draw in a mode (a 4-byte palette converted for the 16-bit modes, in a copy). */
  preparedFor(mode: Mode): Bank;
  /** GET_SPRT. */
  spriteSize(number: number): { width: number; height: number };
  /** GET_SPROFF; null for an out-of-range number or an empty slot. */
  hotSpot(number: number): { x: number; y: number } | null;
  /** MOD_SPROFF. */
  setHotSpot(number: number, x: number, y: number): void;
  /** SPR_COLLISION: 1 when (px, py) falls on a solid pixel of the sprite placed at (x, y), else 0 (or number, for a lookup that fails). */
  collides(number: number, x: number, y: number, px: number, py: number): number;
  /** SPW_COLLISION for a member placed at (0, 0). */
  memberCollides(group: number, member: number, px: number, py: number): number;
  /** The palette area (512 or 1024 bytes), or null. */
  palette(): Uint8Array | null;
  /** The palette's working colours as 256 RGBA quadruples. */
  paletteRgba(mode: Mode): Uint8Array | null;
  /** SPR_CONVPAL16. */
  convertPalette16(mode: Mode): void;
  /** SPR_CONVPAL32. */
  convertPalette32(mode: Mode): void;
  /** SPR_REPAL. */
  tintPalette(mode: Mode, tintCount: number, red: number, green: number, blue: number, source?: Uint8Array | null): void;
  /** SPR_OMBREPAL. */
  darkenPalette(mode: Mode, level: number, source?: Uint8Array | null): void;
  /** SPR_SAVPAL. */
  savePalette(): Uint8Array | null;
  /** SPR_RESTOPAL: from saved, or from the reference colours when saved is null. */
  restorePalette(mode: Mode, saved?: Uint8Array | null): void;
  /** CONV_SPR32_64. */
  convert555To565(): void;
}

export interface DrawOptions {
  effect?: Effect;
  /** Opacity 0..31 for 'trs' (31 by default). */
  level?: number;
  /** Amounts 0..31 for 'ecl' and 'omb'. */
  rgb?: [number, number, number];
  /** Drawn at this size, 1..65535 each way (AFF_SPRZOOM; with an effect, SprDraw). */
  zoom?: { width: number; height: number };
  /** Mirrored round the (scaled) hot spot, through SprDraw. */
  mirror?: Mirror;
}

/** Left-right, top-bottom, or both. */
export type Mirror = 'x' | 'y' | 'xy';

/** What SprDraw, SprDrawMember, SprHit and SprGetZone return. */
export const results: {
  readonly DRAWN: 1;
  /** The slot or member is empty. */
  readonly EMPTY: 2;
  /** SprHit: not on a solid pixel. */
  readonly MISS: 0;
  readonly BAD_OPTIONS: -1;
  readonly OUT_OF_RANGE: -2;
  /** No worker for the bank's format in this mode, or an SPW bank for the one-level calls. */
  readonly CANNOT_DRAW: -3;
  /** The lightening or shadow table could not be allocated. */
  readonly NO_TABLE: -4;
};

/** A frame buffer of one display mode in the library's memory, with its clip rectangle. Free it when done. */
export class Frame {
  readonly mode: Mode;
  readonly width: number;
  readonly height: number;
  readonly clip: { left: number; top: number; right: number; bottom: number };
  free(): void;
  /** The clip rectangle, right and bottom exclusive, inside the frame. */
  setClip(left: number, top: number, right: number, bottom: number): void;
  /** A view of the pixels in the library's memory, valid until the next call into the module. */
  pixels(): Uint16Array | Uint32Array;
  /** Every pixel the mode's nearest colour to an 8-bit one. */
  fill(red: number, green: number, blue: number): void;
  /**
   * Draws sprite `number` with its hot spot at (x, y); returns what the export returned (1 when drawn).
   * Mirroring, or an effect with zoom, draws through SprDraw (see results).
   */
  draw(bank: Bank, number: number, x: number, y: number, options?: DrawOptions): number;
  /** AFF_SPW, with the surface's origin moved to (x, y) of the frame; with an effect, zoom or mirror, SprDrawMember. */
  drawMember(bank: Bank, group: number, member: number, x?: number, y?: number, options?: DrawOptions): number;
  /** SprHit in the frame's mode: results.DRAWN on a solid pixel, results.MISS off it, else SprDraw's failure. */
  hit(bank: Bank, number: number, x: number, y: number, px: number, py: number, options?: DrawOptions): number;
  /** GET_SPRZ; with zoom or mirror, SprGetZone in the frame's mode, its result in `result`. */
  zone(bank: Bank, number: number, x: number, y: number, options?: DrawOptions): Zone & { result?: number };
  /** GET_SPWZ, with the origin at (x, y). */
  memberZone(bank: Bank, group: number, member: number, x?: number, y?: number): Zone;
  /** RGBA bytes: channels widened to 8 bits, alpha 255. */
  toRgba(): Uint8ClampedArray;
  /** An ImageData for a canvas; where there is no ImageData (Node), an object of the same shape. */
  toImageData(): ImageData & { readonly width: number; readonly height: number; readonly data: Uint8ClampedArray };
}

/** An image to build a sprite from: straight-alpha RGBA rows without padding. */
export interface SpriteImage {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
  hotX?: number;
  hotY?: number;
  storedX?: number;
  storedY?: number;
}

export interface BuildOptions {
  format: PixelFormat;
  /** Bytes per palette entry, for 'index8' banks. */
  palette?: 2 | 4;
  /** 'alpha' by default. */
  encoding?: LineEncoding;
  /** The display the colours and alphas are chosen for. */
  target: Mode;
  /** Translucent black pixels become shade runs. */
  shadow?: boolean;
  /** Every slot keeps its stored position (flag 0x0800). */
  storedPositions?: boolean;
}

/** The library, loaded. */
export class Sprbank {
  /** The validator's verdict, without throwing. */
  validate(bytes: Bytes, options?: { memberCounts?: readonly number[] }): CheckResult;
  /** A bank from its bytes (copied), checked first: throws BankError when the validator refuses it. */
  openBank(bytes: Bytes, options?: { memberCounts?: readonly number[] }): Bank;
  /** A frame, all pixels 0, clipped to itself. */
  createFrame(mode: Mode, width: number, height: number): Frame;
  /** The pixel of a mode nearest to an 8-bit colour. */
  displayPixel(mode: Mode, red: number, green: number, blue: number): number;
  /** The run kernels that draw: 'simd128', or 'scalar' in a build without SIMD rows. */
  kernels(): 'simd128' | 'scalar';
  /** A bank of one sprite per image, in slot order. */
  buildBank(images: readonly SpriteImage[], options: BuildOptions): Uint8Array;
}

/** The drawing families draw() takes. */
export const effects: readonly Effect[];

/** A PNG file this decoder does not read: kind 'format' (not a PNG, or broken) or 'conversion' (a reader would convert its colours). */
export class PngError extends Error {
  readonly name: 'PngError';
  readonly kind: 'format' | 'conversion';
}

/** Decodes a PNG file to straight-alpha RGBA, as the sprbank tool reads it. */
export function decodePng(bytes: Uint8Array | ArrayBuffer): Promise<{ width: number; height: number; data: Uint8Array }>;
