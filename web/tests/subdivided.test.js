// The third mapper on the page: its mode choice and span control (from the
// keyboard too), the link that holds them, and its pictures against
// texmap-render's for the same inputs, byte for byte.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  test, expect, openPage, settledAddress, canvasPixels, expectSameFrame, renderNatively, DEFAULT_TEXTS, ppmToRgba,
} from './texmap-page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const texmapRender = process.env.TEXMAP_RENDER ?? path.join(here, '..', '..', 'build', 'bin', 'texmap-render');

const WIDTH = 400;
const HEIGHT = 289;

// Three frames side by side, row by row, as one RGBA picture.
function sideBySide(frames) {
  const out = Buffer.alloc(frames.length * WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; ++y) {
    frames.forEach((frame, i) => {
      frame.copy(out, (y * frames.length + i) * WIDTH * 4, y * WIDTH * 4, (y + 1) * WIDTH * 4);
    });
  }
  return out;
}

test('the subdivided mode and its span length from the keyboard, drawn as texmap-render draws them', async ({ page }) => {
  await openPage(page);
  // Until the mode is chosen the span control takes no focus: Tab goes on to the slider.
  await expect(page.locator('#span')).toBeDisabled();
  await page.keyboard.press('Tab');
  await expect(page.locator('#RadioButton1')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(page.locator('#modeSubdivided')).toBeChecked();
  await expect(page.locator('#span')).toHaveValue('16');
  await expect(page).toHaveTitle('Perspective Texture Mapping Test: SUBDIVIDED (every 16 pixels)');
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'subdivided', span: 16 }).frame,
    'every 16 pixels');

  await page.keyboard.press('Tab');
  await expect(page.locator('#span')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(page.locator('#span')).toHaveValue('32');
  await expect(page).toHaveTitle('Perspective Texture Mapping Test: SUBDIVIDED (every 32 pixels)');
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'subdivided', span: 32 }).frame,
    'every 32 pixels');

  // The choices run from every pixel to at least 256; every pixel is the perspective frame.
  const spans = await page.locator('#span option').evaluateAll((options) => options.map((o) => Number(o.value)));
  expect(spans.slice(0, 9)).toEqual([1, 2, 4, 8, 16, 32, 64, 128, 256]);
  await page.locator('#span').selectOption('1');
  await expect(page).toHaveTitle('Perspective Texture Mapping Test: SUBDIVIDED (every pixel)');
  await expect(page.locator('#Image2')).toHaveAttribute('aria-label', /^The polygon in subdivided \(every pixel\) mapping,/);
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'perspective' }).frame, 'every pixel');

  // Back to a window mode: the span control leaves the Tab order again.
  await page.locator('#RadioButton2').check();
  await expect(page.locator('#span')).toBeDisabled();
});

test('the link holds the mode and the span length, and opens the same pictures', async ({ page, context }) => {
  await openPage(page, '#repeat=3&side=on');
  await page.locator('#modeSubdivided').check();
  await page.locator('#span').selectOption('8');
  const address = await settledAddress(page);
  const fragment = new URLSearchParams(new URL(address).hash.slice(1));
  expect(fragment.get('mode')).toBe('subdivided');
  expect(fragment.get('span')).toBe('8');
  expect(await page.locator('#link').evaluate((a) => a.href)).toBe(address);

  const opened = await context.newPage();
  await openPage(opened, new URL(address).hash);
  await expect(opened.locator('#modeSubdivided')).toBeChecked();
  await expect(opened.locator('#span')).toHaveValue('8');
  await expect(opened.locator('#span')).toBeEnabled();
  const frame = renderNatively({ mode: 'subdivided', span: 8, repeat: 3 }).frame;
  expectSameFrame(await canvasPixels(opened, 'Image2'), frame, 'the opened frame');
  expectSameFrame(await canvasPixels(opened, 'comparison'), await canvasPixels(page, 'comparison'),
    'the opened side by side');

  // A span length that is no choice, and one without the mode, take the default.
  await openPage(opened, '#mode=subdivided&span=12');
  await expect(opened.locator('#span')).toHaveValue('16');
  await openPage(opened, '#span=4');
  await expect(opened.locator('#RadioButton1')).toBeChecked();
  await expect(opened.locator('#span')).toHaveValue('4');
  await expect(opened.locator('#span')).toBeDisabled();
});

test('side by side in the subdivided mode shows affine, subdivided and perspective', async ({ page }) => {
  await openPage(page, '#mode=subdivided&span=64&side=on');
  const frames = ['affine', 'subdivided', 'perspective'].map((mode) => renderNatively({ mode, span: mode === 'subdivided' ? 64 : undefined }).frame);
  const comparison = await canvasPixels(page, 'comparison');
  expectSameFrame(comparison.subarray(0, 3 * WIDTH * HEIGHT * 4), sideBySide(frames), 'the three mappers');
  await expect(page.locator('#comparisonCaption')).toHaveText(
    'affine | subdivided every 64 pixels | perspective, each above its error map against perspective');
  await expect(page.locator('#comparison')).toHaveAttribute('aria-label',
    /^Side by side: affine, subdivided every 64 pixels and perspective, each above its error map against perspective; corner 1 at/);

  // A subdivided pass that fails names its mode over the comparison.
  await page.evaluate(() => {
    location.hash = '#mode=subdivided&span=1&side=on&Edit1=-163&Edit2=-93&Edit3=-5&Edit4=101&Edit5=96&Edit6=-5' +
      '&Edit7=49&Edit8=33&Edit9=5&Edit10=144&Edit11=178&Edit12=5';
  });
  await expect(page.locator('#message')).toHaveText('Floating point division by zero.');
  await expect(page.locator('#comparisonMessage')).toHaveText('Floating point division by zero in the subdivided pass.');
});

// texmap-render --error-map for a mode: its picture as RGBA, and the
// figures of its legend.
function nativeErrorMap(mode, span) {
  const dir = mkdtempSync(path.join(tmpdir(), 'texmap-map-'));
  try {
    const file = path.join(dir, 'map.ppm');
    const args = ['--mode', mode, ...(span ? ['--span', String(span)] : []), '--error-map', file, '--', ...DEFAULT_TEXTS];
    const run = spawnSync(texmapRender, args, { encoding: 'latin1' });
    if (run.status !== 0) throw new Error(`texmap-render ${args.join(' ')}: ${run.stderr}`);
    const { rgba } = ppmToRgba(readFileSync(file));
    const [, maximum, mean, percent, compared] = run.stdout.match(/distance 0 to (\d+), mean ([0-9.]+), ([0-9.]+)% of (\d+) pixels/);
    return { rgba, maximum: Number(maximum), mean, percent, compared };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Panel `i` of the lower row of the comparison, row by row.
function lowerPanel(comparison, i) {
  const out = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; ++y) {
    const start = ((HEIGHT + y) * 3 + i) * WIDTH * 4;
    comparison.copy(out, y * WIDTH * 4, start, start + WIDTH * 4);
  }
  return out;
}

// The ramp's level of distance d on a scale from 1 to `top`, as the maps draw it.
const rampLevel = (d, top) => (top <= 1 ? 127 : Math.floor(((d - 1) * 127) / (top - 1)));

for (const span of [64, 4]) {
  test(`the subdivided mode every ${span} pixels: both error maps under their frames, on one ramp, with both figures`, async ({ page }) => {
    await openPage(page, `#mode=subdivided&span=${span}&side=on`);
    const comparison = await canvasPixels(page, 'comparison');
    expect(comparison.length).toBe(3 * WIDTH * 2 * HEIGHT * 4);
    const affine = nativeErrorMap('affine');
    const subdivided = nativeErrorMap('subdivided', span);
    // At the default corners affine is the farther: its map is the one
    // texmap-render draws, and the ramp ends at its maximum.
    expect(affine.maximum).toBeGreaterThan(subdivided.maximum);
    expectSameFrame(lowerPanel(comparison, 0), affine.rgba, 'affine\'s error map');
    // The subdivided map on affine's ramp: each distance read back off
    // texmap-render's own map (its ramp ends at the map's maximum) and drawn
    // at its level on the shared one; grey and black as they are.
    const ramp = await canvasPixels(page, 'legendRamp');
    const levelOf = new Map();
    for (let level = 0; level < 128; ++level) levelOf.set(ramp.readUInt32BE(4 * level), level);
    const expected = Buffer.from(subdivided.rgba);
    for (let i = 0; i < WIDTH * HEIGHT; ++i) {
      const level = levelOf.get(subdivided.rgba.readUInt32BE(4 * i));
      if (level === undefined) continue;
      let d = 1;
      while (rampLevel(d, subdivided.maximum) < level) ++d;
      ramp.copy(expected, 4 * i, 4 * rampLevel(d, affine.maximum), 4 * rampLevel(d, affine.maximum) + 4);
    }
    expectSameFrame(lowerPanel(comparison, 1), expected, 'the subdivided error map on the shared ramp');
    // Perspective against itself: the grey of agreement wherever it drew.
    const perspective = renderNatively({ mode: 'perspective' }).frame;
    const itself = Buffer.alloc(WIDTH * HEIGHT * 4);
    for (let i = 0; i < WIDTH * HEIGHT; ++i) {
      const drawn = affine.rgba.readUInt32BE(4 * i) !== 0xff;
      const [r, g, b] = perspective.subarray(4 * i, 4 * i + 3);
      const grey = drawn ? 24 + Math.floor((Math.floor((r * 299 + g * 587 + b * 114) / 1000) * 72) / 255) : 0;
      itself.set([grey, grey, grey, 255], 4 * i);
    }
    expectSameFrame(lowerPanel(comparison, 2), itself, 'perspective against itself');

    // Both figures, and the ramp's top.
    await expect(page.locator('#legendHigh')).toHaveText(String(affine.maximum));
    const figures = (name, m) => `${name} against perspective: maximum ${m.maximum} ${m.maximum === 1 ? 'texel' : 'texels'}, ` +
      `mean ${m.mean}; ${m.percent}% of the ${m.compared} pixels`;
    await expect(page.locator('#legendFigures')).toContainText(figures('Affine', affine));
    await expect(page.locator('#legendFigures')).toContainText(figures(`Subdivided every ${span} pixels`, subdivided));
    await expect(page.locator('#errorLegend')).toHaveAttribute('data-maximum', String(subdivided.maximum));
    // Both distances under the pointer, on either row, as texmap-render --probe gives them.
    const probe = JSON.parse(spawnSync(texmapRender, ['--mode', 'subdivided', '--span', String(span), '--probe', '150,150',
      '--', ...DEFAULT_TEXTS], { encoding: 'utf8' }).stdout);
    const texels = (d) => `d = ${d} ${d === 1 ? 'texel' : 'texels'}`;
    const reading = `Under the pointer (150, 150): affine ${texels(probe.distance)}, subdivided every ${span} pixels ` +
      `${texels(probe.subdivided.distance)}.`;
    for (const [column, row] of [[WIDTH + 150, 150], [WIDTH + 150, HEIGHT + 150]]) {
      const box = await page.locator('#comparison').boundingBox();
      const scale = box.width / (3 * WIDTH);
      await page.locator('#comparison').hover({ position: { x: (column + 0.5) * scale, y: (row + 0.5) * scale } });
      await expect(page.locator('#legendPointer')).toHaveText(reading);
    }
  });
}
