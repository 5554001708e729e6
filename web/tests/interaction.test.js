// Beyond the window: dragging a corner, the link that holds the state, and
// the keyboard path with live redrawing on and off.
import {
  test, expect, openPage, settledAddress, canvasPixels, renderNatively, expectSameFrame, fieldTexts, DEFAULT_TEXTS, FIELDS,
  moduleTitles,
} from './texmap-page.js';

// The projection of a corner onto the 400 × 289 frame: (value × 10) div depth
// plus the centre, rows growing downward.
const project = (value, depth) => Math.trunc((value * 10) / (depth === 0 ? 1 : depth));
const column = (x, z) => project(x, z) + 200;
const row = (y, z) => project(-y, z) + 144;

async function drag(page, from, to) {
  const box = await page.locator('#Image2').boundingBox();
  // The middle of a frame pixel, at the scale the picture is shown.
  const s = box.width / 400;
  await page.mouse.move(box.x + (from.column + 0.5) * s, box.y + (from.row + 0.5) * s);
  await page.mouse.down();
  await page.mouse.move(box.x + (to.column + 0.5) * s, box.y + (to.row + 0.5) * s, { steps: 4 });
  await page.mouse.up();
}

const drags = [
  // Depth 20: every column and row is reached exactly.
  { name: 'corner 2 at depth 20', corner: 1, to: { column: 270, row: 130 }, expected: ['140', '28'] },
  // Depth 3: one unit is over three pixels, so the nearest is taken.
  { name: 'corner 4 at depth 3', corner: 3, start: ['-30', '-30', '3'], to: { column: 131, row: 251 },
    expected: ['-21', '-32'] },
  // At the largest depth no field value reaches the pointer: the corner
  // stops where value × 10 would wrap, and the fields stay integers.
  { name: 'corner 3 at depth 2^31-1', corner: 2, start: ['80', '-80', '2147483647'], beyondReach: true, to: { column: 390, row: 280 },
    expected: ['214748364', '-214748364'] },
];

for (const d of drags) {
  test(`dragging ${d.name} changes exactly its X and Y`, async ({ page }) => {
    const texts = [...DEFAULT_TEXTS];
    if (d.start) texts.splice(3 * d.corner, 3, ...d.start);
    await openPage(page, `#${FIELDS.map((id, i) => `${id}=${texts[i]}`).join('&')}`);
    const [x, y, z] = texts.slice(3 * d.corner, 3 * d.corner + 3).map(Number);
    await drag(page, { column: column(x, z), row: row(y, z) }, d.to);

    const expected = [...texts];
    expected.splice(3 * d.corner, 2, ...d.expected);
    expect(await fieldTexts(page)).toEqual(expected);
    const [newX, newY] = d.expected.map(Number);
    if (!d.beyondReach) {
      expect(Math.abs(column(newX, z) - d.to.column)).toBeLessThanOrEqual(z < 10 ? 1 : 0);
      expect(Math.abs(row(newY, z) - d.to.row)).toBeLessThanOrEqual(z < 10 ? 1 : 0);
    }
    expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts: expected }).frame, 'the frame');
    expect(new URL(page.url()).hash).toContain(`${FIELDS[3 * d.corner]}=${d.expected[0]}`);
  });
}

test('pressing away from the corners drags nothing', async ({ page }) => {
  await openPage(page);
  await drag(page, { column: 200, row: 144 }, { column: 300, row: 200 });
  expect(await fieldTexts(page)).toEqual(DEFAULT_TEXTS);
});

test('a link restores mode, repeat and the twelve texts exactly, bad texts included', async ({ page, context }) => {
  const texts = ['12 ', '', ' 80', 'a&b=c#d', '80', '20', '$7fffffff', 'ü€ %41+', '20', '-80', '-80', '5'];
  await openPage(page);
  await page.locator('#live').uncheck();
  for (let i = 0; i < 12; ++i) await page.locator(`#${FIELDS[i]}`).fill(texts[i]);
  await page.locator('#RadioButton2').check();
  await page.locator('#TrackBar1').fill('7');
  const link = await settledAddress(page);
  expect(await page.locator('#link').getAttribute('href')).toBe(new URL(link).hash);

  const opened = await context.newPage();
  await openPage(opened, new URL(link).hash);
  expect(await fieldTexts(opened)).toEqual(texts);
  await expect(opened.locator('#RadioButton2')).toBeChecked();
  await expect(opened.locator('#TrackBar1')).toHaveValue('7');
  await expect(opened.locator('#lblRepeat')).toHaveText('7');
  // Its first pass stops at the first bad field, before any title is set.
  await expect(opened.locator('#message')).toHaveText("'12 ' is not a valid integer value.");
  await expect(opened).toHaveTitle((await moduleTitles(opened)).start);

  // A new fragment in the same page is a whole state: what it names, and
  // the defaults for the rest.
  await opened.evaluate(() => { location.hash = '#mode=affine&Edit1=-70&Edit2=$50'; });
  await expect(opened.locator('#message')).toHaveText('');
  await expect(opened.locator('#RadioButton1')).toBeChecked();
  await expect(opened.locator('#TrackBar1')).toHaveValue('2');
  const texts2 = ['-70', '$50', ...DEFAULT_TEXTS.slice(2)];
  expect(await fieldTexts(opened)).toEqual(texts2);
  expectSameFrame(await canvasPixels(opened, 'Image2'), renderNatively({ texts: texts2 }).frame, 'the new fragment');
});

test('a link with a mode or repeat it does not know keeps the defaults', async ({ page }) => {
  await openPage(page, '#mode=sideways&repeat=9&Edit1=-70');
  await expect(page.locator('#RadioButton1')).toBeChecked();
  await expect(page.locator('#TrackBar1')).toHaveValue('2');
  expect((await fieldTexts(page))[0]).toBe('-70');
  await expect(page).toHaveTitle((await moduleTitles(page)).affine);
});

test('Tab goes through the controls in the window order, the redraw button never takes the focus', async ({ page }) => {
  await openPage(page);
  const order = [];
  for (let i = 0; i < 22; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  expect(order).toEqual(['RadioButton1', 'TrackBar1', ...FIELDS, 'corner1', 'corner2', 'corner3', 'corner4',
    'Image2', 'live', 'sideBySide', 'link']);
  await page.locator('#Edit4').focus();
  await page.locator('#SpeedButton1').click();
  await expect(page.locator('#Edit4')).toBeFocused();
});

test('Enter in a field redraws; without live redrawing nothing else does', async ({ page }) => {
  await openPage(page);
  await page.locator('#live').uncheck();
  const before = await canvasPixels(page, 'Image2');
  await page.locator('#Edit1').focus();
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type('-60');
  expectSameFrame(await canvasPixels(page, 'Image2'), before, 'the picture before Enter');
  await page.keyboard.press('Enter');
  const texts = ['-60', ...DEFAULT_TEXTS.slice(1)];
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the picture after Enter');
});

test('with live redrawing, typing, the slider keys and the arrow keys on the modes draw at once', async ({ page }) => {
  await openPage(page);
  await expect(page.locator('#live')).toBeChecked();
  await page.locator('#Edit3').focus();
  await page.keyboard.press('End');
  await page.keyboard.type('0');
  const texts = ['-80', '80', '50', ...DEFAULT_TEXTS.slice(3)];
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'after typing');

  await page.locator('#TrackBar1').focus();
  await page.keyboard.press('ArrowRight');
  await expect(page.locator('#lblRepeat')).toHaveText('3');
  await page.keyboard.press('PageUp');
  await expect(page.locator('#lblRepeat')).toHaveText('5');
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts, repeat: 5 }).frame, 'after the slider');
  // The slider stops at the ends of the repeat range.
  for (const [key, label] of [['End', '8'], ['PageUp', '8'], ['Home', '1'], ['PageDown', '1'], ['PageUp', '3']]) {
    await page.keyboard.press(key);
    await expect(page.locator('#lblRepeat')).toHaveText(label);
  }
  await page.keyboard.press('PageUp');

  await page.locator('#RadioButton1').focus();
  await page.keyboard.press('ArrowDown');
  await expect(page.locator('#RadioButton2')).toBeChecked();
  const { perspective } = await moduleTitles(page);
  await expect(page).toHaveTitle(perspective);
  await expect(page.locator('#caption')).toHaveText(perspective);
  expectSameFrame(await canvasPixels(page, 'Image2'),
    renderNatively({ texts, repeat: 5, mode: 'perspective' }).frame, 'after the mode');
});

test('a report, however long, moves nothing on the page', async ({ page }) => {
  await openPage(page);
  const ids = ['GroupBox1', 'SpeedButton1', 'Image2', 'GroupBox2', 'GroupBox3'];
  const boxes = async () => Promise.all(ids.map((id) => page.locator(`#${id}`).boundingBox()));
  const before = await boxes();
  await page.fill('#Edit1', '9'.repeat(400));
  await page.click('#SpeedButton1');
  await expect(page.locator('#message')).not.toBeEmpty();
  expect(await boxes()).toEqual(before);
});

test('a report shows a field\'s bidirectional and format characters as code points, so it reads left to right', async ({ page }) => {
  await openPage(page);
  await page.locator('#live').uncheck();
  const text = '\u202E12\u2066';
  await page.locator('#Edit1').fill(text);
  await page.locator('#SpeedButton1').click();
  await expect(page.locator('#message')).toHaveText("'\u27E8U+202E\u27E912\u27E8U+2066\u27E9' is not a valid integer value.");
  // The field keeps the text as typed, and texmap-render reports it so.
  expect((await fieldTexts(page))[0]).toBe(text);
  expect(renderNatively({ texts: [text, ...DEFAULT_TEXTS.slice(1)] }).message).toBe(`'${text}' is not a valid integer value.`);
});
