// The starting points: each a link to its whole state, drawing what
// texmap-render draws for it; the reset brings back the window's defaults.
import {
  test, expect, openPage, settledAddress, canvasPixels, renderNatively, expectSameFrame, fieldTexts, DEFAULT_TEXTS,
} from './texmap-page.js';

const presets = [
  { n: 1, name: 'equal depths', texts: ['-80', '80', '10', '80', '80', '10', '80', '-80', '10', '-80', '-80', '10'] },
  { n: 2, name: 'a corridor', texts: ['-40', '60', '5', '-40', '60', '40', '-40', '-60', '40', '-40', '-60', '5'] },
  { n: 3, name: 'an extreme depth ratio', texts: ['-25', '25', '2', '800', '800', '200', '800', '-800', '200', '-25', '-25', '2'] },
  { n: 4, name: 'a flat trapezoid', texts: ['-80', '80', '10', '80', '80', '10', '80', '-80', '20', '-80', '-80', '20'] },
];

for (const preset of presets) {
  test(`the starting point "${preset.name}" is a link that draws it`, async ({ page, context }) => {
    await openPage(page, '#mode=perspective&repeat=6');
    const link = page.locator(`#preset${preset.n}`);
    await expect(link).toHaveText(preset.name);
    await link.click();
    // A link within the page takes effect when its hashchange comes.
    await expect.poll(() => fieldTexts(page)).toEqual(preset.texts);
    await expect(page.locator('#RadioButton1')).toBeChecked();
    await expect(page.locator('#TrackBar1')).toHaveValue('2');
    const native = renderNatively({ texts: preset.texts, compare: true });
    expectSameFrame(await canvasPixels(page, 'Image2'), native.frame, 'the frame');
    expectSameFrame(await canvasPixels(page, 'comparison'), native.comparison, 'the comparison');
    const address = await settledAddress(page);
    expect(new URL(address).hash).toBe(await link.getAttribute('href'));
    const opened = await context.newPage();
    await openPage(opened, await link.getAttribute('href'));
    expectSameFrame(await canvasPixels(opened, 'Image2'), native.frame, 'the link in a new page');
  });
}

test('the reset brings back the window\'s defaults', async ({ page }) => {
  await openPage(page, '#mode=perspective&repeat=6&Edit2=x&side=on&live=off&size=1%3A1');
  await page.locator('#reset').click();
  expect(await fieldTexts(page)).toEqual(DEFAULT_TEXTS);
  await expect(page.locator('#RadioButton1')).toBeChecked();
  await expect(page.locator('#TrackBar1')).toHaveValue('2');
  await expect(page.locator('#live')).toBeChecked();
  await expect(page.locator('#sideBySide')).not.toBeChecked();
  await expect(page.locator('#sizeFit')).toBeChecked();
  await expect(page.locator('#message')).toHaveText('');
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({}).frame, 'the frame');
  expect(await settledAddress(page)).toContain('mode=affine&repeat=2&Edit1=-80');
});
