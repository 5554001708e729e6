// The module the page ships runs WebAssembly's vectors: its code holds
// 128-bit vector instructions, among them the double division of the
// perspective loops that Highway's WASM target compiles and the rounding
// toward zero of their truncations. Flags that lose
// -msimd128 (a preset that replaces the toolchain's) leave the page on the
// scalar loops, its frames still right and only slower: nothing else would
// notice. The code is read with binaryen's wasm-dis (Debian's binaryen).
import { test, expect } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { siteDir } from '../playwright.config.js';

// The names of the vector instructions in wasm-dis's text, one entry each time one occurs.
function vectorInstructions(wasmFile) {
  const result = spawnSync('wasm-dis', [wasmFile], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  if (result.error) throw new Error(`wasm-dis (Debian's binaryen) could not run: ${result.error.message}`);
  if (result.status !== 0) throw new Error(`wasm-dis ${wasmFile}: ${result.stderr}`);
  return result.stdout.match(/(?<=\()(?:v128|[if](?:8x16|16x8|32x4|64x2))\.[a-z0-9_]+/g) ?? [];
}

test('the shipped module runs WebAssembly vectors', () => {
  const found = vectorInstructions(path.join(siteDir, 'texmap-core.wasm'));
  expect(found.length, 'vector instructions in texmap-core.wasm').toBeGreaterThan(0);
  // The compiler's own vectorisation gives loads and stores without the
  // renderer's vector loops; this one comes only from them.
  expect(found, 'the perspective loops of Highway\'s WASM target').toContain('f64x2.div');
  // Their truncation to integers by an exact addition (TruncateInRange in
  // renderer/fill_loops.cpp), not the conversion the compiler splits per lane.
  expect(found, 'the vector loops\' truncation').toContain('f64x2.trunc');
});
