// What the page tests share: the page opened with every request watched,
// its frame read back, and the frame texmap-render draws for the same input.
import { test as base, expect } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const texmapRender = process.env.TEXMAP_RENDER ?? path.join(here, '..', '..', 'build', 'bin', 'texmap-render');

// The default corners from their one home, the demonstration's defaults,
// as the fields show them.
export const DEFAULT_TEXTS = readFileSync(path.join(here, '..', '..', 'demo', 'demo_defaults.h'), 'utf8')
  .match(/kDefaultCorners\[12\] = \{([^}]*)\}/)[1].split(',').map((text) => String(Number(text)));
export const FIELDS = DEFAULT_TEXTS.map((_, i) => `Edit${i + 1}`);

// Every test fails when the page asks for anything outside its own origin.
export const test = base.extend({
  page: async ({ page, baseURL }, use) => {
    const foreign = [];
    page.on('request', (request) => {
      if (!request.url().startsWith(baseURL) && !request.url().startsWith('data:')) foreign.push(request.url());
    });
    await use(page);
    expect(foreign, 'requests outside the page origin').toEqual([]);
  },
});
export { expect };

// The window's titles as the page's module holds them (the programs' own
// texts, no copy): { start, affine, perspective }.
export async function moduleTitles(page) {
  return page.evaluate(async () => {
    const core = await (await import('./texmap-core.mjs')).default();
    const text = (which) => {
      const start = core._texmap_text(which);
      return new TextDecoder().decode(core.HEAPU8.subarray(start, start + core._texmap_text_length()));
    };
    return { start: text(0), affine: text(1), perspective: text(2) };
  });
}

// Opens the page (with a fragment, if given) and waits for its first frame.
export async function openPage(page, fragment = '') {
  await page.goto(`/${fragment}`);
  await page.waitForFunction(() => performance.getEntriesByName('texmap-first-frame').length > 0);
}

// The page's address once it holds the last change (it follows changes at
// most every quarter of a second).
export async function settledAddress(page) {
  await page.waitForFunction(() => window.texmapAddressSettled());
  return page.url();
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page, id) {
  // After the next animation frame, where a live change is drawn.
  await page.evaluate(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));
  const bytes = await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  }, id);
  return Buffer.from(bytes, 'base64');
}

// A binary PPM (what texmap-render writes for .ppm) as opaque RGBA bytes.
export function ppmToRgba(ppm) {
  const header = ppm.toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header || header[3] !== '255') throw new Error('not an 8-bit binary PPM');
  const width = Number(header[1]);
  const height = Number(header[2]);
  const rgb = ppm.subarray(header[0].length);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

// texmap-render over the same texts: { frame, comparison } as RGBA when the
// pass succeeds, { message } (its report) when it fails.
// `span`: the subdivided mode's span length (--span).
export function renderNatively({ mode = 'affine', repeat = 2, texts = DEFAULT_TEXTS, compare = false, texture, span }) {
  const dir = mkdtempSync(path.join(tmpdir(), 'texmap-web-'));
  try {
    const frameFile = path.join(dir, 'frame.ppm');
    const compareFile = path.join(dir, 'compare.ppm');
    const args = ['--mode', mode, '--repeat', String(repeat), '--output', frameFile];
    if (compare) args.push('--compare', compareFile);
    if (texture) args.push('--texture', texture);
    if (span !== undefined) args.push('--span', String(span));
    const run = spawnSync(texmapRender, [...args, '--', ...texts], { encoding: 'utf8' });
    if (run.error) throw run.error;
    if (run.status === 1) return { message: run.stderr.replace(/\n$/, '') };
    if (run.status !== 0) throw new Error(`texmap-render ${args.join(' ')}: ${run.stderr}`);
    return {
      frame: ppmToRgba(readFileSync(frameFile)).rgba,
      comparison: compare ? ppmToRgba(readFileSync(compareFile)).rgba : undefined,
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Sets the page's controls to a case without drawing, then presses the
// redraw button.
export async function drawCase(page, { mode = 'affine', repeat = 2, texts = DEFAULT_TEXTS }) {
  await page.locator('#live').uncheck();
  for (let i = 0; i < 12; ++i) await page.locator(`#${FIELDS[i]}`).fill(texts[i]);
  await page.locator(mode === 'affine' ? '#RadioButton1' : '#RadioButton2').check();
  await page.locator('#TrackBar1').fill(String(repeat));
  await page.locator('#SpeedButton1').click();
}

export async function fieldTexts(page) {
  return Promise.all(FIELDS.map((id) => page.locator(`#${id}`).inputValue()));
}

// Equal bytes, with the first differing pixel named when they are not (a
// plain comparison would print half a megabyte).
export function expectSameFrame(actual, expected, what) {
  expect(actual.length, `${what}: size`).toBe(expected.length);
  const first = actual.equals(expected) ? -1 : actual.findIndex((byte, i) => byte !== expected[i]);
  expect(first === -1 ? 'identical' : `first difference at byte ${first}`, what).toBe('identical');
}
