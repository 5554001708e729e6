// Motion: the quad swings about its vertical axis, integer corners in the
// fields every frame and each frame texmap-render's picture of them; any
// edit stops it where it is.
import { test, expect, openPage, canvasPixels, renderNatively, expectSameFrame, fieldTexts } from './texmap-page.js';

// A quad small against its depth, which can swing the full 45 degrees.
const FAR = ['-40', '40', '100', '40', '40', '100', '40', '-40', '100', '-40', '-40', '100'];
const farFragment = FAR.map((text, i) => `Edit${i + 1}=${text}`).join('&');

test('Turn swings the quad: the fields hold integer corners, Y unchanged, and the picture is theirs', async ({ page }) => {
  await openPage(page, `#${farFragment}`);
  await page.locator('#play').click();
  await expect(page.locator('#play')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#motionNote')).toHaveText('Swinging 45° each way.');
  const seen = new Set();
  await expect.poll(async () => { seen.add((await fieldTexts(page)).join(' ')); return seen.size; }).toBeGreaterThan(3);
  await page.locator('#play').click();
  await expect(page.locator('#play')).toHaveAttribute('aria-pressed', 'false');
  const texts = await fieldTexts(page);
  expect(texts.every((t) => /^-?\d+$/.test(t))).toBe(true);
  expect([1, 4, 7, 10].map((i) => texts[i])).toEqual([1, 4, 7, 10].map((i) => FAR[i]));
  expect(texts).not.toEqual(FAR);
  expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame where it stopped');
  expect(decodeURIComponent(await page.evaluate(() => location.hash))).toContain(`Edit1=${texts[0]}&`);
});

test('an edit stops the motion where it is', async ({ page }) => {
  await openPage(page, `#${farFragment}`);
  await page.locator('#play').click();
  await expect.poll(async () => (await fieldTexts(page)).join(' ')).not.toBe(FAR.join(' '));
  await page.locator('#Edit2').fill('50');
  await expect(page.locator('#play')).toHaveAttribute('aria-pressed', 'false');
  const stopped = await fieldTexts(page);
  await page.waitForTimeout(200);
  expect(await fieldTexts(page)).toEqual(stopped);
  expect(stopped[1]).toBe('50');
});

test('at the defaults the swing is as wide as keeps every corner in front of the eye', async ({ page }) => {
  await openPage(page);
  await page.locator('#play').click();
  const swing = await page.evaluate(() => window.texmapMotionSwing());
  expect(swing).toBeGreaterThan(0);
  expect(swing).toBeLessThan(Math.PI / 4);
  await expect(page.locator('#motionNote')).toHaveText(/^Swinging \d+° each way\.$/);
  for (let i = 0; i < 5; ++i) {
    const depths = (await fieldTexts(page)).filter((_, j) => j % 3 === 2).map(Number);
    expect(Math.min(...depths)).toBeGreaterThanOrEqual(1);
    await page.waitForTimeout(100);
  }
});
