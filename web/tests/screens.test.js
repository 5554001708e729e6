// The page on every screen: from a 320-pixel phone to a 4K projector it
// never scrolls sideways, the picture is scaled by a whole number where it
// fits ("fit") or shown a CSS pixel a frame pixel ("1:1"), and the canvas
// still holds exactly the frame.
import {
  test, expect, openPage, settledAddress, canvasPixels, renderNatively, expectSameFrame, fieldTexts, DEFAULT_TEXTS,
} from './texmap-page.js';

const noSidewaysScroll = (page) => page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth);
const shownWidth = (page, id) => page.locator(`#${id}`).evaluate((c) => c.getBoundingClientRect().width);

const screens = [
  { width: 320, height: 640 }, { width: 360, height: 740 }, { width: 768, height: 1024 },
  { width: 1280, height: 720 }, { width: 1920, height: 1080, atLeast: 2 }, { width: 3840, height: 2160, atLeast: 4 },
];

for (const screen of screens) {
  test(`${screen.width} × ${screen.height}: the picture fits, scaled by a whole number where it can be`, async ({ page }) => {
    await page.setViewportSize(screen);
    await openPage(page, '#side=on');
    expect(await noSidewaysScroll(page)).toBe(true);
    const width = await shownWidth(page, 'Image2');
    const scale = width / 400;
    if (screen.width >= 400 + 64) {
      expect(Number.isInteger(scale), `scale ${scale}`).toBe(true);
      expect(scale).toBeGreaterThanOrEqual(screen.atLeast ?? 1);
      expect(scale).toBeLessThanOrEqual(4);
      const box = await page.locator('#Image2').boundingBox();
      expect(box.y + box.height).toBeLessThanOrEqual(screen.height);
    } else {
      expect(scale).toBeLessThan(1);
    }
    expect(await page.locator('#Image2').evaluate((c) => [c.width, c.height, getComputedStyle(c).imageRendering]))
      .toEqual([400, 289, 'pixelated']);
    expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({}).frame, 'the frame');

    // 1:1 shows a CSS pixel a frame pixel; still nothing scrolls sideways
    // but the picture's own box.
    await page.locator('#sizeOne').check();
    expect(await shownWidth(page, 'Image2')).toBe(400);
    expect(await shownWidth(page, 'comparison')).toBe(1200);
    expect(await noSidewaysScroll(page)).toBe(true);
    expect(new URL(await settledAddress(page)).hash).toContain('size=1%3A1');
  });
}

// A CDP touch drag: touch events, as a finger makes them.
async function touchDrag(page, from, to, steps = 6) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p.x, y: p.y, radiusX: 4, radiusY: 4, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test.describe('a phone, 360 × 740 with touch', () => {
  test.use({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });

  test('nothing scrolls sideways, every target is 44 × 44 pixels, all four handles can be grabbed', async ({ page }) => {
    await openPage(page);
    expect(await page.evaluate(() => matchMedia('(pointer: coarse)').matches)).toBe(true);
    expect(await noSidewaysScroll(page)).toBe(true);
    // The controls are below the picture.
    const picture = await page.locator('#Image2').boundingBox();
    expect((await page.locator('#GroupBox3').boundingBox()).y).toBeGreaterThan(picture.y + picture.height);

    const small = await page.evaluate(() => {
      const found = [];
      for (const element of document.querySelectorAll('input, button, a[href]')) {
        if (!element.checkVisibility() || element.tabIndex < 0) continue;
        const box = (element.closest('label') ?? element).getBoundingClientRect();
        if (box.width < 44 || box.height < 44) found.push(`${element.id}: ${box.width} × ${box.height}`);
      }
      return found;
    });
    expect(small).toEqual([]);

    for (let n = 1; n <= 4; ++n) {
      await page.locator(`#corner${n}`).scrollIntoViewIfNeeded();
      const box = await page.locator(`#corner${n}`).boundingBox();
      const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      const dy = n <= 2 ? 12 : -12;
      const before = await fieldTexts(page);
      await touchDrag(page, from, { x: from.x + 15, y: from.y + dy });
      const after = await fieldTexts(page);
      expect(after[3 * (n - 1)], `corner ${n} X`).not.toBe(before[3 * (n - 1)]);
      expect(after[3 * (n - 1) + 1], `corner ${n} Y`).not.toBe(before[3 * (n - 1) + 1]);
    }
    const texts = await fieldTexts(page);
    expect(texts).not.toEqual(DEFAULT_TEXTS);
    expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame after four drags');
  });

  test('a swipe outside the picture scrolls the page', async ({ page }) => {
    await openPage(page);
    const box = await page.locator('#GroupBox2').boundingBox();
    const from = { x: box.x + box.width - 10, y: Math.min(box.y + 20, 700) };
    await touchDrag(page, from, { x: from.x, y: from.y - 300 }, 10);
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBeGreaterThan(0);
  });
});
