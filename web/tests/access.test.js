// Access: text alternatives for the pictures, a bad field marked and tied
// to its report, the keyboard drawing with live redrawing off, axe finding
// nothing in each state, and the page's colours following the reader's
// scheme while the pictures stay the same.
import AxeBuilder from '@axe-core/playwright';
import {
  test, expect, openPage, canvasPixels, renderNatively, expectSameFrame, DEFAULT_TEXTS, moduleTitles,
} from './texmap-page.js';

async function expectNoViolations(page, state) {
  const results = await new AxeBuilder({ page }).analyze();
  const found = results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  expect(found, state).toEqual([]);
}

const states = [
  { name: 'at load', open: '' },
  { name: 'with a bad field', open: '#Edit5=8%200' },
  { name: 'side by side, 1:1', open: '#side=on&size=1%3A1&mode=perspective' },
  { name: 'in the dark scheme', open: '#side=on', scheme: 'dark' },
  { name: 'on a phone', open: '', viewport: { width: 360, height: 740 } },
  { name: 'with the three mappers and their maps side by side', open: '#mode=subdivided&span=8&side=on' },
  { name: 'with a field shown shortened', open: '', fill: ['#Edit4', '9'.repeat(1 << 18)] },
];
for (const state of states) {
  test(`axe finds no violations ${state.name}`, async ({ page }) => {
    if (state.scheme) await page.emulateMedia({ colorScheme: state.scheme });
    if (state.viewport) await page.setViewportSize(state.viewport);
    await openPage(page, state.open);
    if (state.fill) await page.locator(state.fill[0]).fill(state.fill[1]);
    await expectNoViolations(page, state.name);
  });
}

test('axe finds no violations on a page that could not start', async ({ page }) => {
  await page.route('**/texmap-core.wasm', (route) => route.fulfill({ status: 404, body: 'Not found' }));
  await page.goto('/');
  await expect(page.locator('#loadStatus')).toHaveClass(/failed/);
  await expectNoViolations(page, 'load failure');
});

test('the pictures are images whose text names the mode, the repeat and the corners, after each pass', async ({ page }) => {
  await openPage(page, '#side=on');
  await expect(page.locator('#Image2')).toHaveAttribute('role', 'img');
  await expect(page.locator('#Image2')).toHaveAttribute('aria-label',
    'The polygon in affine mapping, the texture repeated 2 times along each side; corner 1 at (-80, 80, 5), ' +
    'corner 2 at (80, 80, 20), corner 3 at (80, -80, 20), corner 4 at (-80, -80, 5).');
  await page.locator('#RadioButton2').check();
  await page.locator('#TrackBar1').fill('1');
  await page.locator('#Edit1').fill('-70');
  await expect(page.locator('#Image2')).toHaveAttribute('aria-label',
    /^The polygon in perspective mapping, the texture repeated 1 time along each side; corner 1 at \(-70, 80, 5\),/);
  await expect(page.locator('#comparison')).toHaveAttribute('role', 'img');
  await expect(page.locator('#comparison')).toHaveAttribute('aria-label',
    /^Side by side: affine, perspective and their error map; corner 1 at \(-70, 80, 5\),/);
  // A failed pass leaves the picture, and its text, as they were.
  await page.locator('#Edit1').fill('x');
  await expect(page.locator('#message')).not.toBeEmpty();
  await expect(page.locator('#Image2')).toHaveAttribute('aria-label', /corner 1 at \(-70, 80, 5\)/);
});

test('a bad field is marked invalid and described by the report, until it is mended', async ({ page }) => {
  await openPage(page);
  await page.locator('#Edit8').fill('-8O');
  await expect(page.locator('#Edit8')).toHaveAttribute('aria-invalid', 'true');
  await expect(page.locator('#Edit8')).toHaveAttribute('aria-describedby', 'message');
  await expect(page.locator('#Edit8')).toHaveAccessibleDescription("'-8O' is not a valid integer value.");
  await expect(page.locator('[aria-invalid]')).toHaveCount(1);
  await page.locator('#Edit8').fill('-80');
  await expect(page.locator('[aria-invalid]')).toHaveCount(0);
  await expect(page.locator('#Edit8')).not.toHaveAttribute('aria-describedby');
});

test('from the keyboard alone, with live redrawing off, a mode choice draws and Enter on the slider draws', async ({ page }) => {
  await openPage(page, '#live=off');
  await page.keyboard.press('Tab');
  await expect(page.locator('#RadioButton1')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(page).toHaveTitle((await moduleTitles(page)).perspective);
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'perspective' }).frame, 'after the mode');
  await page.keyboard.press('Tab');
  await expect(page.locator('#TrackBar1')).toBeFocused();
  await page.keyboard.press('ArrowRight');
  // Live redrawing is off: the slider alone does not draw, Enter does.
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'perspective' }).frame, 'before Enter');
  await page.keyboard.press('Enter');
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'perspective', repeat: 3 }).frame, 'after Enter');
});

test('the page follows a dark scheme and the pictures stay the same', async ({ page }) => {
  await openPage(page);
  const light = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const lightFrame = await canvasPixels(page, 'Image2');
  await page.emulateMedia({ colorScheme: 'dark' });
  const dark = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  expect(dark).not.toBe(light);
  expectSameFrame(await canvasPixels(page, 'Image2'), lightFrame, 'the frame in the dark scheme');
  expectSameFrame(lightFrame, renderNatively({ texts: DEFAULT_TEXTS }).frame, 'the frame');
});
