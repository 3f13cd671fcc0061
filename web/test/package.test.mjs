// The npm package as a user gets it: `npm pack` in the build tree, the
// tarball installed offline into a fresh project, imported there by name,
// drawing what the native tool draws, and its TypeScript declarations
// accepted by tsc in a project of its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { fixtureBanks, icons, join, packageDir, readFileSync, tempDir, tool, toolBank } from './support.mjs';

const npm = (cwd, ...args) => execFileSync('npm', args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

test('npm pack makes a package that installs and imports in a fresh project', (t) => {
  const dir = tempDir(t);
  const staged = join(dir, 'staged');
  cpSync(packageDir, staged, { recursive: true });
  const tarball = npm(staged, 'pack', '--silent', '--pack-destination', dir).trim().split('\n').pop();
  const listed = execFileSync('tar', ['tzf', join(dir, tarball)], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();
  assert.deepEqual(listed, ['LICENSE', 'README.md', 'index.d.ts', 'index.js', 'lib.js', 'package.json', 'png.js',
    'sprbank-author.js', 'sprbank-author.wasm', 'sprbank.js', 'sprbank.wasm'].map((f) => `package/${f}`));

  const project = join(dir, 'project');
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
  npm(project, 'install', '--offline', '--no-audit', '--no-fund', join(dir, tarball));
  assert.ok(readdirSync(join(project, 'node_modules/sprbank')).includes('sprbank.wasm'));

  const bank = join(dir, 'icons.spr');
  toolBank(dir, 'icons', icons, fixtureBanks[3].options);
  writeFileSync(join(project, 'draw.mjs'), `
    import { readFileSync, writeFileSync } from 'node:fs';
    import { load } from 'sprbank';
    const sb = await load();
    const bank = sb.openBank(readFileSync(${JSON.stringify(bank)}));
    const frame = sb.createFrame('565', 60, 50);
    frame.fill(200, 100, 0);
    const code = frame.draw(bank, 1, 30, 25, { effect: 'alpha' });
    writeFileSync('out.json', JSON.stringify({ code, rgba: Array.from(frame.toRgba()) }));
  `);
  execFileSync(process.execPath, ['draw.mjs'], { cwd: project });
  const got = JSON.parse(readFileSync(join(project, 'out.json'), 'utf8'));
  const png = join(dir, 'want.png');
  tool('render', bank, 1, '--effect', 'alpha', '--mode', '565', '--background', '#c86400', '--size', '60x50', '--at', '30,25', '-o', png);
  return import(join(packageDir, 'index.js')).then(async ({ decodePng }) => {
    assert.equal(got.code, 1);
    assert.deepEqual(Uint8Array.from(got.rgba), (await decodePng(readFileSync(png))).data);
  });
});

test('the TypeScript declarations describe the module', (t) => {
  const dir = tempDir(t);
  const project = join(dir, 'ts');
  mkdirSync(join(project, 'node_modules'), { recursive: true });
  cpSync(packageDir, join(project, 'node_modules/sprbank'), { recursive: true });
  writeFileSync(join(project, 'use.ts'), `
    import { load, BankError, decodePng, effects, type Mode, type BuildOptions, type SpriteInfo } from 'sprbank';
    export async function main(bytes: Uint8Array): Promise<number> {
      const sb = await load();
      const mode: Mode = '555';
      try {
        const bank = sb.openBank(bytes);
        const s: SpriteInfo = bank.info.sprites[0];
        const frame = sb.createFrame(mode, s.width, s.height);
        frame.setClip(0, 0, s.width, s.height);
        const drawn: number = frame.draw(bank, 0, s.hotX, s.hotY, { effect: effects[2], level: 9 });
        const image = frame.toImageData();
        const forCanvas: ImageData = image;
        const zone = frame.zone(bank, 0, 0, 0);
        const png = await decodePng(bytes);
        const o: BuildOptions = { format: 'index8', palette: 4, target: '32', shadow: true };
        const built: Uint8Array = sb.buildBank([{ ...png, hotX: 1 }], o);
        return drawn + zone.width + image.width + built.length + (bank.hotSpot(0)?.x ?? 0) + (forCanvas ? 1 : 0);
      } catch (e) {
        if (e instanceof BankError) return e.code + e.offset;
        throw e;
      }
    }
    // @ts-expect-error: not a display mode
    export const wrong: Mode = '24';
  `);
  const tsc = join(createRequire(import.meta.url).resolve('typescript/package.json'), '../bin/tsc');
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'ts-consumer', private: true, type: 'module' }));
  // In Node alone and in a page: with and without the DOM's types.
  for (const lib of [['es2022'], ['es2022', 'dom']]) {
    writeFileSync(join(project, 'tsconfig.json'), JSON.stringify({
      compilerOptions: { strict: true, noEmit: true, module: 'nodenext', moduleResolution: 'nodenext', target: 'es2022', lib, types: [] },
      files: ['use.ts'],
    }));
    try {
      execFileSync(process.execPath, [tsc, '-p', project], { cwd: project, encoding: 'utf8' });
    } catch (e) {
      assert.fail(`tsc with ${lib}: ${e.stdout}`);
    }
  }
});
