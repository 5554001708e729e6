// The learner's instruments in the page against texmap-render's: the error
// map of the side-by-side view and its legend (--error-map), and the probe
// (--probe X,Y), by click, by keyboard and from a link.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  test, expect, openPage, canvasPixels, DEFAULT_TEXTS, expectSameFrame, settledAddress, ppmToRgba,
} from './texmap-page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const texmapRender = process.env.TEXMAP_RENDER ?? path.join(here, '..', '..', 'build', 'bin', 'texmap-render');
const FAILS_IN_PERSPECTIVE_FILL = ['-163', '-93', '-5', '101', '96', '-5', '49', '33', '5', '144', '178', '5'];

function render(args, texts = DEFAULT_TEXTS) {
  const run = spawnSync(texmapRender, [...args, '--', ...texts], { encoding: 'latin1' });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`texmap-render ${args.join(' ')}: ${run.stderr}`);
  return run;
}

const nativeProbe = (x, y, texts) => render(['--probe', `${x},${y}`], texts).stdout.replace(/\n$/, '');

// texmap-render --error-map as RGBA bytes, and its legend.
function nativeErrorMap(texts) {
  const dir = mkdtempSync(path.join(tmpdir(), 'texmap-map-'));
  try {
    const file = path.join(dir, 'map.ppm');
    const legend = render(['--error-map', file], texts).stdout;
    const { rgba, width, height } = ppmToRgba(readFileSync(file));
    return { rgba, legend, width, height };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The error map: the comparison's third panel, row by row.
function thirdPanel(comparison, width, height) {
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) comparison.copy(out, y * width * 4, (y * 3 * width + 2 * width) * 4, (y * 3 * width + 3 * width) * 4);
  return out;
}

const probeOf = (page) => page.locator('#probe').getAttribute('data-probe');

// The position of a frame pixel's centre on a picture, in CSS pixels from its corner.
async function pixelPosition(page, id, x, y, width = 400) {
  const box = await page.locator(`#${id}`).boundingBox();
  const scale = box.width / width;
  return { x: (x + 0.5) * scale, y: (y + 0.5) * scale };
}

const maps = [
  { name: 'the default corners', texts: DEFAULT_TEXTS },
  { name: 'equal depths', texts: ['-80', '80', '10', '80', '80', '10', '80', '-80', '10', '-80', '-80', '10'] },
];
for (const m of maps) {
  test(`the side-by-side error map and its legend are texmap-render's, for ${m.name}`, async ({ page }) => {
    const fragment = new URLSearchParams({ side: 'on' });
    m.texts.forEach((text, i) => fragment.set(`Edit${i + 1}`, text));
    await openPage(page, `#${fragment}`);
    const native = nativeErrorMap(m.texts);
    expectSameFrame(thirdPanel(await canvasPixels(page, 'comparison'), native.width, native.height), native.rgba, 'the error map');
    const [, maximum, mean, percent, compared] = native.legend.match(/distance 0 to (\d+), mean ([0-9.]+), ([0-9.]+)% of (\d+) pixels/);
    const legend = page.locator('#errorLegend');
    await expect(legend).toHaveAttribute('data-maximum', maximum);
    await expect(legend).toHaveAttribute('data-mean', mean);
    await expect(legend).toHaveAttribute('data-differing-percent', percent);
    await expect(page.locator('#legendHigh')).toHaveText(String(Math.max(1, Number(maximum))));
    await expect(page.locator('#legendFigures')).toContainText(`Maximum ${maximum}`);
    await expect(page.locator('#legendFigures')).toContainText(`mean ${mean}; ${percent}% of the ${compared} pixels`);
    // The distance under the pointer, read off the map's panel.
    const probe = JSON.parse(nativeProbe(150, 150, m.texts));
    await page.locator('#comparison').hover({ position: await pixelPosition(page, 'comparison', 800 + 150, 150, 1200) });
    await expect(page.locator('#legendPointer')).toHaveText(
      `Under the pointer (150, 150): d = ${probe.distance} ${probe.distance === 1 ? 'texel' : 'texels'}.`);
  });
}

test('a click on the picture probes its pixel as texmap-render --probe does', async ({ page }) => {
  await openPage(page);
  await expect(page.locator('#probe')).not.toHaveAttribute('data-probe');
  await page.locator('#Image2').click({ position: await pixelPosition(page, 'Image2', 150, 150) });
  await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(150, 150));
  const json = JSON.parse(await probeOf(page));
  // Shown readably: the row's ends, the division with its numbers, the texels, the distance.
  const body = page.locator('#probeBody');
  await expect(body).toContainText(`Row 150 runs from column ${json.row.xLeft} to column ${json.row.xRight}`);
  await expect(body).toContainText(`u = (u/z)/(1/z) = ${json.perspective.uz} / ${json.perspective.iz}`);
  await expect(body).toContainText(`texel (${json.affine.tu}, ${json.affine.tv})`);
  await expect(body).toContainText(`texel (${json.perspective.tu}, ${json.perspective.tv})`);
  await expect(body).toContainText(`= ${json.distance} texel`);
  // Marked on the picture, kept in the link.
  const marker = await page.locator('#probeMarker').boundingBox();
  const picture = await page.locator('#Image2').boundingBox();
  const scale = picture.width / 400;
  expect(Math.abs(marker.x + marker.width / 2 - (picture.x + 150.5 * scale))).toBeLessThan(2);
  expect(Math.abs(marker.y + marker.height / 2 - (picture.y + 150.5 * scale))).toBeLessThan(2);
  expect(new URL(await settledAddress(page)).hash).toContain('probe=150%2C150');
  // A click on a side-by-side panel probes the same pixel of the frame.
  await page.locator('#sideBySide').check();
  await page.locator('#comparison').click({ position: await pixelPosition(page, 'comparison', 400 + 120, 200, 1200) });
  await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(120, 200));
});

test('the arrow keys move the probe once the picture has the focus', async ({ page }) => {
  await openPage(page);
  await page.locator('#Image2').focus();
  await page.keyboard.press('ArrowRight');  // the first press puts the probe in the middle
  await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(200, 144));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('ArrowUp');
  await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(201, 153));
  expect(new URL(await settledAddress(page)).hash).toContain('probe=201%2C153');
  // The edge holds it.
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Shift+ArrowDown');
  await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(201, 288));
});

const links = [
  { name: 'the second worked example\'s last pixel', x: 240, y: 104, texts: DEFAULT_TEXTS },
  { name: 'a pixel no mode draws', x: 399, y: 0, texts: DEFAULT_TEXTS },
  { name: 'a pass that fails in the fill', x: 240, y: 144, texts: FAILS_IN_PERSPECTIVE_FILL },
];
for (const l of links) {
  test(`a link restores the probe: ${l.name}`, async ({ page }) => {
    const fragment = new URLSearchParams({ probe: `${l.x},${l.y}` });
    l.texts.forEach((text, i) => fragment.set(`Edit${i + 1}`, text));
    await openPage(page, `#${fragment}`);
    await expect(page.locator('#probe')).toHaveAttribute('data-probe', nativeProbe(l.x, l.y, l.texts));
    await expect(page.locator('#probeMarker')).toBeVisible();
  });
}
