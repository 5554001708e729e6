// The corner handles: one over each corner, on the frame's edge with an
// arrow for a corner outside it, each dragged by pointer and moved from the
// keyboard, the fields and the picture following.
import {
  test, expect, openPage, canvasPixels, renderNatively, expectSameFrame, fieldTexts, DEFAULT_TEXTS,
} from './texmap-page.js';

// Where a handle's middle is, in frame pixels of the picture.
async function handleAt(page, n) {
  const frame = await page.locator('#Image2').boundingBox();
  const handle = await page.locator(`#corner${n}`).boundingBox();
  const s = frame.width / 400;
  return { column: (handle.x + handle.width / 2 - frame.x) / s - 0.5, row: (handle.y + handle.height / 2 - frame.y) / s - 0.5 };
}

test('at the defaults all four handles are shown, the two outside the frame on its edge with an arrow', async ({ page }) => {
  await openPage(page);
  // Corners 1 and 4 project to row -16 and row 304, above and below the
  // 289 rows; corners 2 and 3 to (240, 104) and (240, 184).
  const expected = [
    { text: '1↑', column: 40, row: -0.5 }, { text: '2', column: 240, row: 104 },
    { text: '3', column: 240, row: 184 }, { text: '4↓', column: 40, row: 288.5 },
  ];
  for (let n = 1; n <= 4; ++n) {
    const handle = page.locator(`#corner${n}`);
    await expect(handle).toBeVisible();
    await expect(handle).toHaveText(expected[n - 1].text);
    const at = await handleAt(page, n);
    expect(at.column).toBeCloseTo(expected[n - 1].column, 0);
    expect(at.row).toBeCloseTo(expected[n - 1].row, 0);
    const size = await handle.boundingBox();
    expect(size.width).toBeGreaterThanOrEqual(32);
  }
});

for (const n of [1, 2, 3, 4]) {
  test(`handle ${n} drags its corner by as much as the pointer moves`, async ({ page }) => {
    await openPage(page);
    const box = await page.locator(`#corner${n}`).boundingBox();
    const frame = await page.locator('#Image2').boundingBox();
    const s = frame.width / 400;
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    // 20 frame pixels right and, toward the frame's middle, 10 down or up.
    const dy = n === 1 || n === 2 ? 10 : -10;
    await page.mouse.move(x + 20 * s, y + dy * s, { steps: 5 });
    await page.mouse.up();
    const texts = await fieldTexts(page);
    expect(texts.filter((t, i) => t !== DEFAULT_TEXTS[i]).length, 'fields changed').toBe(2);
    expect(texts[3 * (n - 1)]).not.toBe(DEFAULT_TEXTS[3 * (n - 1)]);
    expect(texts[3 * (n - 1) + 1]).not.toBe(DEFAULT_TEXTS[3 * (n - 1) + 1]);
    expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame');
  });
}

test('the keyboard on a handle: arrows a pixel, Shift ten, Page Up and Page Down the depth', async ({ page }) => {
  await openPage(page);
  await page.locator('#Edit12').focus();
  await page.keyboard.press('Tab');
  await expect(page.locator('#corner1')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(page.locator('#corner2')).toBeFocused();
  // Corner 2 at depth 20: one pixel is two units.
  const steps = [
    ['ArrowRight', ['82', '80', '20']], ['Shift+ArrowRight', ['102', '80', '20']],
    ['ArrowUp', ['102', '82', '20']], ['Shift+ArrowDown', ['102', '62', '20']],
    ['ArrowLeft', ['100', '62', '20']], ['PageUp', ['100', '62', '21']], ['Shift+PageDown', ['100', '62', '11']],
  ];
  for (const [key, corner] of steps) {
    await page.keyboard.press(key);
    expect((await fieldTexts(page)).slice(3, 6), key).toEqual(corner);
  }
  await expect(page.locator('#corner2')).toBeFocused();
  const texts = await fieldTexts(page);
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame');

  // Corner 1 at depth 5, where a unit is two pixels: each arrow still moves it.
  await page.locator('#corner1').focus();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowDown');
  const moved = (await fieldTexts(page)).slice(0, 3).map(Number);
  expect(moved[0]).toBeLessThan(-80);
  expect(moved[1]).toBeLessThan(80);
  expect(moved[2]).toBe(5);
});

test('a handle follows its corner and hides while no picture is on show', async ({ page }) => {
  await openPage(page, '#Edit1=x');
  for (let n = 1; n <= 4; ++n) await expect(page.locator(`#corner${n}`)).toBeHidden();
  await page.locator('#Edit1').fill('-80');
  await expect(page.locator('#corner1')).toBeVisible();
  await page.locator('#Edit4').fill('40');
  await expect.poll(async () => Math.round((await handleAt(page, 2)).column)).toBe(220);
});
