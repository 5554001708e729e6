// The downloads: PNG files with texmap-render's pixels for the same inputs,
// offered only while the pictures on show are the current state's.
import { test, expect, openPage, renderNatively, expectSameFrame } from './texmap-page.js';
import { readFileSync } from 'node:fs';

// A PNG's pixels as RGBA bytes, decoded by the browser.
async function pngPixels(page, file) {
  const bytes = readFileSync(file).toString('base64');
  const decoded = await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  }, bytes);
  return Buffer.from(decoded, 'base64');
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator(button).click()]);
  return { name: download.suggestedFilename(), path: await download.path() };
}

const inputs = [
  { mode: 'affine', repeat: 2, texts: ['-80', '80', '5', '80', '80', '20', '80', '-80', '20', '-80', '-80', '5'] },
  { mode: 'perspective', repeat: 5, texts: ['-40', '60', '5', '-40', '60', '40', '-40', '-60', '40', '-40', '-60', '5'] },
  // The three mappers above their maps, as --compare draws them in this mode.
  { mode: 'subdivided', span: 8, repeat: 3, texts: ['-80', '80', '5', '80', '80', '20', '80', '-80', '20', '-80', '-80', '5'] },
];
for (const input of inputs) {
  test(`the downloads are texmap-render's --output and --compare pixels (${input.mode}, repeat ${input.repeat})`, async ({ page }) => {
    const fragment = new URLSearchParams({ mode: input.mode, repeat: String(input.repeat), side: 'on' });
    if (input.span !== undefined) fragment.set('span', String(input.span));
    input.texts.forEach((text, i) => fragment.set(`Edit${i + 1}`, text));
    await openPage(page, `#${fragment}`);
    const native = renderNatively({ ...input, compare: true });
    const frame = await downloaded(page, '#downloadFrame');
    expect(frame.name).toBe('texmap-frame.png');
    expectSameFrame(await pngPixels(page, frame.path), native.frame, 'the frame download');
    const comparison = await downloaded(page, '#downloadComparison');
    expect(comparison.name).toBe('texmap-compare.png');
    expectSameFrame(await pngPixels(page, comparison.path), native.comparison, 'the side-by-side download');
  });
}

test('a picture that is not the current state\'s cannot be downloaded', async ({ page }) => {
  await openPage(page, '#side=on');
  await expect(page.locator('#downloadFrame')).toBeEnabled();
  await page.locator('#Edit2').fill('eighty');
  await expect(page.locator('#downloadFrame')).toBeDisabled();
  await expect(page.locator('#downloadComparison')).toBeDisabled();
  await page.locator('#live').uncheck();
  await page.locator('#Edit2').fill('70');
  await expect(page.locator('#downloadFrame')).toBeDisabled();
  await page.locator('#Edit2').press('Enter');
  await expect(page.locator('#downloadFrame')).toBeEnabled();
  await expect(page.locator('#downloadComparison')).toBeEnabled();
});
