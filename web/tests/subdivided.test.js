// The third mapper on the page: its mode choice and span control (from the
// keyboard too), the link that holds them, and its pictures against
// texmap-render's for the same inputs, byte for byte.
import {
  test, expect, openPage, settledAddress, canvasPixels, expectSameFrame, renderNatively,
} from './texmap-page.js';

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
  expectSameFrame(await canvasPixels(page, 'comparison'), sideBySide(frames), 'the three mappers');
  await expect(page.locator('#comparisonCaption')).toHaveText('affine | subdivided every 64 pixels | perspective');
  await expect(page.locator('#comparison')).toHaveAttribute('aria-label',
    /^Side by side: affine, subdivided every 64 pixels and perspective; corner 1 at/);

  // A subdivided pass that fails names its mode over the comparison.
  await page.evaluate(() => {
    location.hash = '#mode=subdivided&span=1&side=on&Edit1=-163&Edit2=-93&Edit3=-5&Edit4=101&Edit5=96&Edit6=-5' +
      '&Edit7=49&Edit8=33&Edit9=5&Edit10=144&Edit11=178&Edit12=5';
  });
  await expect(page.locator('#message')).toHaveText('Floating point division by zero.');
  await expect(page.locator('#comparisonMessage')).toHaveText('Floating point division by zero in the subdivided pass.');
});
