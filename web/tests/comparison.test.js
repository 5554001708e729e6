// A side-by-side pass that fails: its report over the comparison it
// leaves, which is greyed out, as prominent as the main report; a pass that
// draws again clears both.
import { test, expect, openPage, canvasPixels, renderNatively, expectSameFrame } from './texmap-page.js';

const failing = [
  // The main pass (affine) draws; the perspective pass of the comparison fails.
  { name: 'the other mode fails', open: '#side=on&Edit1=-163&Edit2=-93&Edit3=-5&Edit4=101&Edit5=96&Edit6=-5&Edit7=49&Edit8=33&Edit9=5&Edit10=144&Edit11=178&Edit12=5',
    text: 'Floating point division by zero in the perspective pass.' },
  // The texts do not convert: the comparison says why, in the main report's words.
  { name: 'a field is not an integer', open: '#side=on&Edit6=2O', text: "'2O' is not a valid integer value." },
];
for (const f of failing) {
  test(`when ${f.name}, the stale comparison is greyed out under the report`, async ({ page }) => {
    await openPage(page, '#side=on');
    const before = await canvasPixels(page, 'comparison');
    await page.evaluate((fragment) => { location.hash = fragment; }, f.open);
    const report = page.locator('#comparisonMessage');
    await expect(report).toHaveText(f.text);
    await expect(report).toBeVisible();
    await expect(page.locator('#comparisonView')).toHaveClass(/stale/);
    // Over the picture, in letters at least as large as the main report's.
    const box = await page.locator('#comparison').boundingBox();
    const over = await report.boundingBox();
    expect(over.y).toBeGreaterThan(box.y);
    expect(over.y + over.height).toBeLessThan(box.y + box.height);
    const size = (id) => page.locator(id).evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
    expect(await size('#comparisonMessage')).toBeGreaterThanOrEqual(await size('#message'));
    expect(await page.locator('#comparison').evaluate((c) => getComputedStyle(c).filter)).toContain('grayscale');
    // The canvas still holds the comparison before, unchanged.
    expectSameFrame(await canvasPixels(page, 'comparison'), before, 'the stale comparison');

    await page.evaluate(() => { location.hash = '#side=on&Edit1=-70'; });
    await expect(report).toBeHidden();
    await expect(page.locator('#comparisonView')).not.toHaveClass(/stale/);
    const texts = ['-70', '80', '5', '80', '80', '20', '80', '-80', '20', '-80', '-80', '5'];
    expectSameFrame(await canvasPixels(page, 'comparison'), renderNatively({ texts, compare: true }).comparison, 'drawn again');
  });
}
