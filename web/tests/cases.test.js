// The window's cases in the page: for each, the frame on the canvas is
// texmap-render's frame byte for byte, and title and message are the
// window's. A failed pass leaves the picture of the pass before it (the
// default picture drawn at load) and shows texmap-render's report; the title
// names the case's mode only when the pass failed while filling rows.
import {
  test, expect, openPage, drawCase, canvasPixels, renderNatively, expectSameFrame, fieldTexts,
  DEFAULT_TEXTS, moduleTitles,
} from './texmap-page.js';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

const MIN = '-2147483648';
const MAX = '2147483647';
const withTexts = (changes) => DEFAULT_TEXTS.map((text, i) => (i in changes ? changes[i] : text));

const cases = [];
for (const mode of ['affine', 'perspective'])
  for (let repeat = 1; repeat <= 8; ++repeat) cases.push({ name: `default corners, repeat ${repeat}`, mode, repeat });
cases.push(
  // Bad fields: the first in field order is reported, the rest unread.
  { name: 'a word', mode: 'affine', texts: withTexts({ 4: 'abc' }), message: "'abc' is not a valid integer value." },
  { name: 'a trailing space', mode: 'perspective', texts: withTexts({ 0: '12 ' }) },
  { name: 'an empty field', mode: 'affine', texts: withTexts({ 11: '' }) },
  { name: 'hexadecimal past 32 bits', mode: 'affine', texts: withTexts({ 6: '$100000000' }) },
  // The page quotes a long text as the window does: its start, "…" and its end.
  { name: 'a text of 100000 digits', mode: 'affine', texts: withTexts({ 3: '9'.repeat(100000) }),
    shown: `'${'9'.repeat(1024)}…${'9'.repeat(1024)}' is not a valid integer value.` },
  { name: 'two bad fields', mode: 'perspective', texts: withTexts({ 1: 'x', 8: 'y' }), message: "'x' is not a valid integer value." },
  { name: 'leading spaces and hexadecimal are integers', mode: 'perspective', texts: withTexts({ 0: '  -80', 3: '$50', 5: '$14' }) },
  // The errors of a pass: on an edge before the fill, and while filling.
  { name: 'depth 0 on an edge', mode: 'affine', texts: withTexts({ 2: '0' }), message: 'Floating point division by zero.' },
  { name: 'depth 0 everywhere', mode: 'perspective', texts: withTexts({ 2: '0', 5: '0', 8: '0', 11: '0' }) },
  { name: '1/z through 0 inside the frame', mode: 'perspective', failsInFill: true,
    texts: ['-163', '-93', '-5', '101', '96', '-5', '49', '33', '5', '144', '178', '5'], message: 'Floating point division by zero.' },
  { name: 'a crossing column beyond 32 bits', mode: 'perspective',
    texts: withTexts({ 0: '214748344', 1: '0', 2: '1' }), message: 'Invalid floating point operation.' },
  { name: 'a texel product out of range', mode: 'perspective', failsInFill: true,
    texts: ['-132', '91', '-7', '-70', '-140', '6', '189', '30', '6', '133', '-6', '-3'], message: 'Invalid floating point operation.' },
  // Corners at the ends of the 32-bit range.
  { name: 'every coordinate -2^31', mode: 'affine', texts: Array(12).fill(MIN) },
  { name: 'every coordinate 2^31-1', mode: 'perspective', texts: Array(12).fill(MAX) },
  { name: 'X and Y at the range ends, depth 1', mode: 'perspective', repeat: 8,
    texts: [MIN, MAX, '1', MAX, MAX, '1', MAX, MIN, '1', MIN, MIN, '1'] },
  { name: 'rows from -2^31 to 2^31-4', mode: 'affine',
    texts: ['0', '1503238568', '1', '10', '1503238568', '1', '10', '-214748350', '1', '0', '-214748350', '1'] },
  { name: 'the range ends in hexadecimal', mode: 'perspective', repeat: 5, texts: withTexts({ 0: '$80000000', 11: '$7FFFFFFF' }) },
);

for (const c of cases) {
  test(`${c.mode}: ${c.name}`, async ({ page }) => {
    const input = { mode: c.mode, repeat: c.repeat ?? 2, texts: c.texts ?? DEFAULT_TEXTS };
    const native = renderNatively(input);
    // The report, where the case states it, is also texmap-render's.
    if (c.message) expect(native.message).toBe(c.message);

    await openPage(page);
    const titles = await moduleTitles(page);
    await drawCase(page, input);
    await expect(page.locator('#message')).toHaveText(c.shown ?? native.message ?? '');
    if (native.frame) {
      await expect(page).toHaveTitle(titles[input.mode]);
      expectSameFrame(await canvasPixels(page, 'Image2'), native.frame, 'the frame');
    } else {
      // The title of the pass drawn at load, unless this one reached its fill.
      await expect(page).toHaveTitle(c.failsInFill ? titles[input.mode] : titles.affine);
      expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({}).frame, 'the picture before');
    }
    await expect(page.locator('#caption')).toHaveText(await page.title());
    expect(await fieldTexts(page)).toEqual(input.texts);
  });
}

test('a bad field has the focus with its text selected after the redraw button', async ({ page }) => {
  await openPage(page);
  await drawCase(page, { texts: withTexts({ 4: 'one', 9: 'two' }) });
  await expect(page.locator('#Edit5')).toBeFocused();
  expect(await page.evaluate(() => {
    const field = document.activeElement;
    return field.value.slice(field.selectionStart, field.selectionEnd);
  })).toBe('one');
});

test('the side-by-side view draws what texmap-render --compare draws', async ({ page }) => {
  for (const input of [{ mode: 'perspective', repeat: 3 }, { mode: 'affine', repeat: 8, texts: withTexts({ 2: '1' }) }]) {
    await openPage(page);
    await page.locator('#sideBySide').check();
    await drawCase(page, input);
    const native = renderNatively({ ...input, compare: true });
    await expect(page.locator('#comparisonView')).toBeVisible();
    expectSameFrame(await canvasPixels(page, 'comparison'), native.comparison, `comparison ${JSON.stringify(input)}`);
  }
});

test('the side-by-side view names the mode that failed', async ({ page }) => {
  await openPage(page);
  await page.locator('#sideBySide').check();
  await drawCase(page, { mode: 'affine', texts: ['-163', '-93', '-5', '101', '96', '-5', '49', '33', '5', '144', '178', '5'] });
  await expect(page.locator('#message')).toHaveText('');
  await expect(page.locator('#comparisonMessage')).toHaveText('Floating point division by zero in the perspective pass.');
});

test('the frame is the render view\'s 400 × 289 and stays sharp when scaled; the texture view shows the table', async ({ page }) => {
  await openPage(page);
  const frame = page.locator('#Image2');
  expect(await frame.evaluate((canvas) => [canvas.width, canvas.height, getComputedStyle(canvas).imageRendering]))
    .toEqual([400, 289, 'pixelated']);
  // The table as texmap-texture-table wrote it (web/texture_table_format.h):
  // its colours, 4 bytes each (red, green, blue, 0), and then each texel's
  // index into them, column by column; the canvas holds it row by row.
  const table = readFileSync(path.join(here, '..', '..', 'build', 'web', 'picture-table.bin'));
  const colours = table[0] + 1;
  const bits = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const indices = 1 + 4 * colours;
  expect(table.length).toBe(indices + (128 * 128 * bits) / 8);
  const texture = await canvasPixels(page, 'Image1');
  const expected = Buffer.alloc(128 * 128 * 4);
  for (let column = 0; column < 128; ++column)
    for (let row = 0; row < 128; ++row) {
      const texel = column * 128 + row;
      const index = (table[indices + Math.floor((texel * bits) / 8)] >> ((texel * bits) % 8)) & ((1 << bits) - 1);
      table.copy(expected, (row * 128 + column) * 4, 1 + 4 * index, 1 + 4 * index + 3);
      expected[(row * 128 + column) * 4 + 3] = 255;
    }
  expectSameFrame(texture, expected, 'the texture view');
});
