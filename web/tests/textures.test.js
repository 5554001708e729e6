// The textures: the built-in picture, a checkerboard and a grid, each part
// of the link; each texture view, saved as a PNG file and given to
// texmap-render --texture, draws the page's frame.
import {
  test, expect, openPage, settledAddress, canvasPixels, renderNatively, expectSameFrame,
} from './texmap-page.js';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

for (const texture of ['builtin', 'checkerboard', 'grid']) {
  test(`the texture "${texture}" draws as texmap-render draws its picture`, async ({ page, context }) => {
    await openPage(page, '#mode=perspective&repeat=3&side=on');
    await page.locator('#texture').selectOption(texture);
    const address = await settledAddress(page);
    expect(address).toContain(`texture=${texture}`);
    const png = await page.locator('#Image1').evaluate((canvas) => canvas.toDataURL('image/png'));
    const dir = mkdtempSync(path.join(tmpdir(), 'texmap-texture-'));
    try {
      const file = path.join(dir, `${texture}.png`);
      writeFileSync(file, Buffer.from(png.split(',')[1], 'base64'));
      const native = renderNatively({ mode: 'perspective', repeat: 3, compare: true, texture: file });
      expectSameFrame(await canvasPixels(page, 'Image2'), native.frame, 'the frame');
      expectSameFrame(await canvasPixels(page, 'comparison'), native.comparison, 'the comparison');
      if (texture === 'builtin') {
        expectSameFrame(native.frame, renderNatively({ mode: 'perspective', repeat: 3 }).frame, 'the built-in texture');
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    // The link names the texture: a new page shows the same.
    const opened = await context.newPage();
    await openPage(opened, new URL(address).hash);
    await expect(opened.locator('#texture')).toHaveValue(texture);
    expectSameFrame(await canvasPixels(opened, 'Image1'), await canvasPixels(page, 'Image1'), 'the texture view');
    expectSameFrame(await canvasPixels(opened, 'Image2'), await canvasPixels(page, 'Image2'), 'the frame');
  });
}
