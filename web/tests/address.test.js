// The address is always the picture: after each kind of change it holds the
// whole state, the link is the address, and the address opened in a new
// page draws the same pictures byte for byte.
import {
  test, expect, openPage, settledAddress, canvasPixels, expectSameFrame, fieldTexts, renderNatively,
  DEFAULT_TEXTS,
} from './texmap-page.js';

async function dragCorner2(page, steps = 4) {
  // Corner 2 at the defaults: (80, 80, 20) is at column 240, row 104; the
  // picture may be shown at any scale.
  const box = await page.locator('#Image2').boundingBox();
  const s = box.width / 400;
  await page.mouse.move(box.x + 240.5 * s, box.y + 104.5 * s);
  await page.mouse.down();
  await page.mouse.move(box.x + 270.5 * s, box.y + 130.5 * s, { steps });
  await page.mouse.up();
}

const changes = [
  { name: 'typing in a field', act: async (page) => { await page.locator('#Edit3').fill('9'); } },
  // The picture on show is the one before the bad text, which no state
  // names: the new page shows the same report instead.
  { name: 'a bad text', act: async (page) => { await page.locator('#Edit5').fill('8 0'); }, keepsOldPicture: true },
  { name: 'the slider', act: async (page) => { await page.locator('#TrackBar1').focus(); await page.keyboard.press('End'); } },
  { name: 'the mode', act: async (page) => { await page.locator('#RadioButton2').check(); } },
  { name: 'a drag', act: dragCorner2 },
  { name: 'side by side', act: async (page) => { await page.locator('#sideBySide').check(); await page.locator('#Edit1').fill('-50'); } },
  { name: 'a handle moved from the keyboard', act: async (page) => {
    await page.locator('#corner3').focus();
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('PageUp');
  } },
  { name: 'the size choice', act: async (page) => { await page.locator('#sizeOne').check(); } },
  { name: 'a stopped motion', act: async (page) => {
    await page.locator('#play').click();
    await page.waitForTimeout(300);
    await page.locator('#play').click();
  } },
  { name: 'live redrawing off, then Enter', act: async (page) => {
    await page.locator('#live').uncheck();
    await page.locator('#Edit7').fill('60');
    await page.locator('#Edit7').press('Enter');
  } },
];

for (const change of changes) {
  test(`after ${change.name} the address opens the same picture`, async ({ page, context }) => {
    await openPage(page);
    await change.act(page);
    const address = await settledAddress(page);
    expect(await page.locator('#link').evaluate((a) => a.href)).toBe(address);

    const opened = await context.newPage();
    await openPage(opened, new URL(address).hash);
    expect(await fieldTexts(opened)).toEqual(await fieldTexts(page));
    for (const id of ['RadioButton2', 'TrackBar1', 'live', 'sideBySide', 'sizeOne']) {
      const value = (p) => p.locator(`#${id}`).evaluate((e) => (e.type === 'range' ? e.value : e.checked));
      expect(await value(opened), id).toBe(await value(page));
    }
    if (!change.keepsOldPicture) {
      expectSameFrame(await canvasPixels(opened, 'Image2'), await canvasPixels(page, 'Image2'), 'the frame');
    }
    if (await page.locator('#sideBySide').isChecked()) {
      expectSameFrame(await canvasPixels(opened, 'comparison'), await canvasPixels(page, 'comparison'), 'the comparison');
    }
    await expect(opened.locator('#message')).toHaveText(await page.locator('#message').textContent());
    expect(await settledAddress(opened)).toBe(address);
  });
}

test('during a drag the address changes at most every 250 ms and holds its end at once', async ({ page }) => {
  await page.addInitScript(() => {
    window.addressWrites = [];
    const replace = history.replaceState.bind(history);
    history.replaceState = (...args) => { window.addressWrites.push(performance.now()); replace(...args); };
  });
  await openPage(page);
  await dragCorner2(page, 60);
  // No waiting: the end of the drag is written when the button is released.
  expect(await page.evaluate(() => location.hash)).toContain('Edit4=140&Edit5=28');
  const writes = await page.evaluate(() => window.addressWrites);
  // The first is the load's; the last, the release's, comes when it comes.
  expect(writes.length).toBeGreaterThan(2);
  for (let i = 1; i < writes.length - 1; ++i) expect(writes[i] - writes[i - 1]).toBeGreaterThanOrEqual(250);
});

test('Back and Forward show exactly the states that were', async ({ page }) => {
  await openPage(page, '#mode=perspective&repeat=5&Edit1=-60&side=on');
  await page.goto('/#Edit1=-70');
  await expect(page.locator('#RadioButton1')).toBeChecked();
  await expect(page.locator('#sideBySide')).not.toBeChecked();
  await page.goBack();
  await expect(page.locator('#RadioButton2')).toBeChecked();
  await expect(page.locator('#TrackBar1')).toHaveValue('5');
  await expect(page.locator('#sideBySide')).toBeChecked();
  const texts = ['-60', ...DEFAULT_TEXTS.slice(1)];
  expect(await fieldTexts(page)).toEqual(texts);
  const native = renderNatively({ mode: 'perspective', repeat: 5, texts, compare: true });
  expectSameFrame(await canvasPixels(page, 'Image2'), native.frame, 'the frame after Back');
  expectSameFrame(await canvasPixels(page, 'comparison'), native.comparison, 'the comparison after Back');
  await page.goForward();
  await expect(page.locator('#TrackBar1')).toHaveValue('2');
  expect(await fieldTexts(page)).toEqual(['-70', ...DEFAULT_TEXTS.slice(1)]);
});

const longTexts = [
  // 1 MiB of leading spaces: still the integer 8, so the pass draws.
  { name: 'a 1 MiB field', text: `${' '.repeat(1 << 20)}8` },
  // Short enough as typed, too long once encoded (six characters each).
  { name: 'a field too long once encoded', text: 'ü'.repeat(20000) },
];
for (const long of longTexts) {
  test(`${long.name}: the page draws on, and beside the link it says the state is too long for one`, async ({ page }) => {
    await openPage(page);
    await page.locator('#Edit4').fill(long.text);
    await expect(page.locator('#linkNote')).toHaveText(/^The texts are too long for a link \(\d+ characters; a link holds at most 65536\): the address leaves them out\.$/);
    expect(await page.locator('#link').getAttribute('href')).toBeNull();
    expect(await page.evaluate(() => location.hash)).toBe('');
    if (long.text.endsWith('8')) {
      const texts = [...DEFAULT_TEXTS];
      texts[3] = '8';
      expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame');
    }
    // Shorter again, the address and the link come back.
    await page.locator('#Edit4').fill('70');
    await expect(page.locator('#linkNote')).toHaveText('');
    expect(await settledAddress(page)).toContain('Edit4=70');
    expect(await page.locator('#link').evaluate((a) => a.href)).toBe(page.url());
  });
}
