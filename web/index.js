// sprbank in WebAssembly: load() gives the library, ready for banks and
// frames. In a browser the two .wasm files beside this one are fetched; in
// Node they are read from disk.
import createSprbank from './sprbank.js';
import createSprbankAuthor from './sprbank-author.js';
import { instantiate } from './lib.js';

export { Bank, BankError, Frame, Sprbank, effects, results } from './lib.js';
export { PngError, decodePng } from './png.js';

const inNode = typeof process === 'object' && typeof process.versions?.node === 'string' && typeof window === 'undefined';

async function nodeOptions(given, file) {
  const o = { ...given };
  if (inNode && !o.wasmBinary && !o.locateFile) {
    const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ 'node:fs/promises');
    o.wasmBinary = await readFile(new URL(file, import.meta.url));
  }
  return o;
}

/**
 * Loads the library. options.library and options.author are handed to the
 * two modules' loaders: wasmBinary gives a .wasm's bytes yourself,
 * locateFile(name, prefix) says where to fetch it from.
 */
export async function load(options = {}) {
  const [library, author] = await Promise.all([
    nodeOptions(options.library, './sprbank.wasm'),
    nodeOptions(options.author, './sprbank-author.wasm'),
  ]);
  return instantiate(createSprbank, createSprbankAuthor, { library, author });
}
