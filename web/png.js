// PNG files to RGBA pixels (8 bits a channel, straight alpha), giving the
// values an sRGB reader gives without any colour conversion: every colour
// type, bit depths up to 8, palettes with transparency, colour keys and
// interlacing. Files whose pixels a reader would convert (16-bit samples,
// a gamma other than sRGB's) are refused with kind 'conversion', so that a
// caller can hand them to a decoder that converts.

/** A file that is not a PNG this decoder reads; kind is 'format' or 'conversion'. */
export class PngError extends Error {
  constructor(message, kind = 'format') {
    super(message);
    this.name = 'PngError';
    this.kind = kind;
  }
}

const kSignature = [137, 80, 78, 71, 13, 10, 26, 10];
const kDepths = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] };
const kChannels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };
// Adam7: first column, first row, column step, row step of each pass.
const kPasses = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

let crcTable = null;
function crc32(bytes, from, to) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (let i = from; i < to; ++i) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

async function inflate(data) {
  try {
    const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  } catch (e) {
    throw new PngError(`broken image data (${e.message})`);
  }
}

// A gamma of sRGB's within the margin readers allow: 2.2 times the stored
// value within 5% of 1.
function srgbGamma(g) {
  if (g === 0) return true;
  if (g >= 100000) return false;
  const v = Math.floor((g * 11 + 2) / 5);
  return v >= 95000 && v <= 105000;
}

function readChunks(bytes) {
  if (bytes.length < 8 || kSignature.some((v, i) => bytes[i] !== v)) throw new PngError('not a PNG file');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const png = { idat: [], palette: null, trns: null, gamma: null, srgb: false };
  let at = 8;
  for (;;) {
    if (at + 12 > bytes.length) throw new PngError('the file ends inside a chunk');
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const data = at + 8;
    if (length > bytes.length - data - 4) throw new PngError(`chunk ${type} runs past the end of the file`);
    const critical = (bytes[at + 4] & 0x20) === 0;
    const crcOk = crc32(bytes, at + 4, data + length) === view.getUint32(data + length);
    if (!crcOk && critical) throw new PngError(`chunk ${type} is damaged (CRC)`);
    const body = bytes.subarray(data, data + length);
    at = data + length + 4;
    if (!crcOk) continue;
    if (type === 'IHDR') {
      if (length !== 13) throw new PngError('bad IHDR chunk');
      const d = new DataView(body.buffer, body.byteOffset, 13);
      png.width = d.getUint32(0);
      png.height = d.getUint32(4);
      [png.depth, png.colourType] = [body[8], body[9]];
      if (body[10] !== 0 || body[11] !== 0 || body[12] > 1) throw new PngError('unknown compression, filter or interlace method');
      png.interlaced = body[12] === 1;
      if (!kDepths[png.colourType]?.includes(png.depth))
        throw new PngError(`colour type ${png.colourType} with bit depth ${png.depth} is not a PNG format`);
    } else if (png.width === undefined) {
      throw new PngError('the first chunk is not IHDR');
    } else if (type === 'PLTE') {
      if (length % 3 !== 0 || length > 768) throw new PngError('bad PLTE chunk');
      png.palette = body;
    } else if (type === 'tRNS') {
      png.trns = body;
    } else if (type === 'gAMA' && length === 4) {
      png.gamma = new DataView(body.buffer, body.byteOffset, 4).getUint32(0);
    } else if (type === 'sRGB') {
      png.srgb = true;
    } else if (type === 'IDAT') {
      png.idat.push(body);
    } else if (type === 'IEND') {
      break;
    } else if (critical) {
      throw new PngError(`unknown critical chunk ${type}`);
    }
  }
  if (!png.idat.length) throw new PngError('no image data');
  if (png.colourType === 3 && !png.palette) throw new PngError('a palette image without a palette');
  if (png.colourType === 3 && png.palette.length === 0) throw new PngError('an empty palette');
  return png;
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters of one (sub)image in place; returns the rows' start.
function unfilter(data, at, rowBytes, rows, bpp) {
  for (let y = 0; y < rows; ++y) {
    const f = data[at];
    const row = at + 1;
    const prior = row - rowBytes - 1;
    if (f > 4) throw new PngError(`unknown row filter ${f}`);
    for (let i = 0; i < rowBytes; ++i) {
      const a = i >= bpp ? data[row + i - bpp] : 0;
      const b = y > 0 ? data[prior + i] : 0;
      const c = y > 0 && i >= bpp ? data[prior + i - bpp] : 0;
      const x = data[row + i];
      data[row + i] = (f === 0 ? x : f === 1 ? x + a : f === 2 ? x + b : f === 3 ? x + ((a + b) >> 1) : x + paeth(a, b, c)) & 255;
    }
    at = row + rowBytes;
  }
  return at;
}

/**
 * Decodes a PNG file: { width, height, data } with data holding R, G, B, A
 * per pixel, rows top to bottom. Throws PngError.
 */
export async function decodePng(bytes) {
  const file = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const png = readChunks(file);
  const { width, height, depth, colourType } = png;
  if (width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff) throw new PngError('bad image size');
  if (depth === 16) throw new PngError('16-bit samples are converted by readers', 'conversion');
  if (!png.srgb && png.gamma !== null && !srgbGamma(png.gamma))
    throw new PngError(`gamma ${png.gamma / 100000} is converted by readers`, 'conversion');
  let size = 0;
  for (const c of png.idat) size += c.length;
  const joined = new Uint8Array(size);
  size = 0;
  for (const c of png.idat) joined.set(c, (size += c.length) - c.length);
  const data = await inflate(joined);

  const channels = kChannels[colourType];
  const bits = channels * depth;
  const bpp = Math.max(1, bits >> 3);
  const out = new Uint8Array(width * height * 4);
  const maxSample = (1 << depth) - 1;
  const scale = 255 / maxSample;
  // A palette holds at most 2^depth entries (more are dropped), and a tRNS
  // chunk that does not fit the image is ignored, as readers do.
  const pal = png.palette;
  const palEntries = pal ? Math.min(pal.length / 3, 1 << depth) : 0;
  let trns = png.trns;
  if (trns && colourType === 3 && (trns.length > palEntries || trns.length === 0)) trns = null;
  const key = trns && (colourType === 0 || colourType === 2) ? keyOf(trns, colourType) : null;

  const passes = png.interlaced ? kPasses : [[0, 0, 1, 1]];
  let at = 0;
  for (const [x0, y0, dx, dy] of passes) {
    const w = Math.ceil((width - x0) / dx);
    const h = Math.ceil((height - y0) / dy);
    if (w <= 0 || h <= 0) continue;
    const rowBytes = Math.ceil((w * bits) / 8);
    if (data.length < at + h * (rowBytes + 1)) throw new PngError('the image data is cut short');
    const start = at;
    at = unfilter(data, at, rowBytes, h, bpp);
    for (let y = 0; y < h; ++y) {
      const row = start + y * (rowBytes + 1) + 1;
      for (let x = 0; x < w; ++x) {
        const sample = (k) => {
          if (depth === 8) return data[row + x * channels + k];
          const bit = x * depth;
          return (data[row + (bit >> 3)] >> (8 - depth - (bit & 7))) & maxSample;
        };
        const o = 4 * ((y0 + y * dy) * width + x0 + x * dx);
        if (colourType === 3) {
          const i = sample(0);
          if (i < palEntries) out.set(pal.subarray(3 * i, 3 * i + 3), o);
          out[o + 3] = trns && i < trns.length ? trns[i] : 255;
        } else if (colourType === 0 || colourType === 4) {
          const g = sample(0);
          out[o] = out[o + 1] = out[o + 2] = Math.round(g * scale);
          out[o + 3] = colourType === 4 ? sample(1) : key && key[0] === g ? 0 : 255;
        } else {
          out[o] = sample(0);
          out[o + 1] = sample(1);
          out[o + 2] = sample(2);
          out[o + 3] = colourType === 6 ? sample(3) : key && key[0] === out[o] && key[1] === out[o + 1] && key[2] === out[o + 2] ? 0 : 255;
        }
      }
    }
  }
  return { width, height, data: out };
}

// The colour key of a grey or RGB image's tRNS chunk (16-bit values); none
// when the chunk is not exactly one sample of each channel.
function keyOf(trns, colourType) {
  const n = colourType === 0 ? 1 : 3;
  if (trns.length !== 2 * n) return null;
  return Array.from({ length: n }, (_, i) => (trns[2 * i] << 8) | trns[2 * i + 1]);
}
