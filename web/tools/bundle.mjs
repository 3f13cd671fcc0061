// Bundles the viewer's script: the library's loader (a classic script with
// the .wasm inside) and the module's files, their import and export
// statements taken out, in one function scope. Pages opened from a folder
// may load neither modules nor other files; one classic script they can.
//   node bundle.mjs OUT LOADER... -- SOURCE...
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname } from 'node:path';

const [out, ...rest] = process.argv.slice(2);
const loaders = rest.slice(0, rest.indexOf('--'));
const sources = rest.slice(rest.indexOf('--') + 1);
const parts = sources.map((file) => {
  const text = readFileSync(file, 'utf8')
    .replace(/^import [^;]*;\n/gm, '')
    .replace(/^export (?=(async )?function |class |const |let )/gm, '');
  const left = text.match(/^\s*(import|export)\b.*$/m);
  if (left) throw new Error(`${file}: a statement the bundle cannot take: ${left[0].trim()}`);
  return `// ---- ${basename(file)}\n${text}`;
});
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, `// The sprbank viewer, bundled.\n(() => {\n${loaders.map((f) => readFileSync(f, 'utf8')).join('\n')}\n(() => {\n'use strict';\n${parts.join('\n')}\n})();\n})();\n`);
