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

// About its middle the default quad could turn only some 3 degrees before
// a corner passed behind the eye; about its near side it opens away from
// the eye like a door.
test('at the defaults the quad turns about its near side, widely, every corner in front of the eye', async ({ page }) => {
  await openPage(page);
  await page.locator('#play').click();
  const [low, high] = await page.evaluate(() => window.texmapMotionRange());
  expect(high - low).toBeGreaterThan(Math.PI / 4);
  expect(Math.max(-low, high)).toBeLessThanOrEqual(Math.PI / 4 + 1e-9);
  await expect(page.locator('#motionNote')).toHaveText(/^Swinging 45° one way and \d+° the other, about the side of corners 4 and 1\.$/);
  // Every frame seen on the way keeps its corners in front and the hinge,
  // corners 4 and 1, where it was; the far side recedes a long way, past
  // six times its depth.
  let farthest = 0;
  for (const until = Date.now() + 4500; Date.now() < until && farthest <= 120;) {
    const texts = await fieldTexts(page);
    expect(Math.min(...texts.filter((_, j) => j % 3 === 2).map(Number))).toBeGreaterThanOrEqual(1);
    expect([texts[0], texts[2], texts[9], texts[11]]).toEqual(['-80', '5', '-80', '5']);
    farthest = Math.max(farthest, Number(texts[5]));
    await page.waitForTimeout(50);
  }
  expect(farthest).toBeGreaterThan(120);
});
