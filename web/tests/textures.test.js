// The textures: the built-in picture, a checkerboard and a grid, each part
// of the link; each texture view, saved as a PNG file and given to
// texmap-render --texture, draws the page's frame, and so does the
// project's own picture of it. A picture of one's own, chosen or dropped, is
// used as texmap-render uses the same file, and refused as it refuses one.
import {
  test, expect, openPage, settledAddress, canvasPixels, renderNatively, expectSameFrame, DEFAULT_TEXTS,
} from './texmap-page.js';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const texmapRender = process.env.TEXMAP_RENDER ?? path.join(here, '..', '..', 'build', 'bin', 'texmap-render');
const assets = path.join(here, '..', '..', 'assets');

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
      // And the texture is the project's own picture: the built-in one, or
      // the one assets/make_assets.py writes.
      const picture = texture === 'builtin' ? undefined : path.join(assets, `${texture}.bmp`);
      expectSameFrame(native.frame, renderNatively({ mode: 'perspective', repeat: 3, texture: picture }).frame,
        `the ${texture} picture`);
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

// A PNG the browser draws: a pattern of the given size, every pixel opaque.
async function makePng(page, width, height) {
  const base64 = await page.evaluate(async ([w, h]) => {
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    for (let y = 0; y < h; y += 4) {
      for (let x = 0; x < w; x += 4) {
        context.fillStyle = `rgb(${(x * 7) % 256} ${(y * 5) % 256} ${((x + y) * 3) % 256})`;
        context.fillRect(x, y, 4, 4);
      }
    }
    const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, [width, height]);
  return Buffer.from(base64, 'base64');
}

test('a picture of one\'s own: its top-left 128 × 128 pixels, as texmap-render --texture takes them', async ({ page }) => {
  await openPage(page, '#mode=perspective');
  const dir = mkdtempSync(path.join(tmpdir(), 'texmap-own-'));
  try {
    const file = path.join(dir, 'mine.png');
    writeFileSync(file, await makePng(page, 200, 150));
    await page.locator('#textureFile').setInputFiles(file);
    await expect(page.locator('#textureNote')).toHaveText("Your own picture 'mine.png': not part of the link.");
    await expect(page.locator('#texture')).toHaveValue('own');
    const native = renderNatively({ mode: 'perspective', texture: file });
    expectSameFrame(await canvasPixels(page, 'Image2'), native.frame, 'the frame with the picture');

    // Dropped on the texture view, the same.
    await page.locator('#texture').selectOption('grid');
    const bytes = (await makePng(page, 128, 128)).toString('base64');
    await page.locator('#Image1').evaluate((view, data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], 'dropped.png', { type: 'image/png' }));
      view.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
    await expect(page.locator('#textureNote')).toHaveText("Your own picture 'dropped.png': not part of the link.");
    const dropped = path.join(dir, 'dropped.png');
    writeFileSync(dropped, Buffer.from(bytes, 'base64'));
    expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ mode: 'perspective', texture: dropped }).frame, 'dropped');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a picture too small or damaged is refused with texmap-render\'s words and changes nothing', async ({ page }) => {
  await openPage(page);
  const before = await canvasPixels(page, 'Image1');
  const dir = mkdtempSync(path.join(tmpdir(), 'texmap-own-'));
  try {
    const small = path.join(dir, 'small.png');
    writeFileSync(small, await makePng(page, 100, 200));
    await page.locator('#textureFile').setInputFiles(small);
    const refusal = "The texture picture 'small.png' is 100x200 pixels; it must be at least 128x128.";
    await expect(page.locator('#textureNote')).toHaveText(refusal);
    const native = spawnSync(texmapRender, ['--texture', 'small.png', '--output', 'out.ppm', '--', ...DEFAULT_TEXTS],
      { cwd: dir, encoding: 'utf8' });
    expect(native.stderr.trim()).toBe(`texmap-render: ${refusal}`);
    // A name that looks like the refusal's placeholders is shown as it is, by both.
    const odd = "100%2 $& %1.png";
    writeFileSync(path.join(dir, odd), await makePng(page, 100, 200));
    await page.locator('#textureFile').setInputFiles(path.join(dir, odd));
    const oddRefusal = `The texture picture '${odd}' is 100x200 pixels; it must be at least 128x128.`;
    await expect(page.locator('#textureNote')).toHaveText(oddRefusal);
    expect(spawnSync(texmapRender, ['--texture', odd, '--output', 'out.ppm', '--', ...DEFAULT_TEXTS],
      { cwd: dir, encoding: 'utf8' }).stderr.trim()).toBe(`texmap-render: ${oddRefusal}`);

    const damaged = path.join(dir, 'damaged.png');
    writeFileSync(damaged, (await makePng(page, 200, 200)).subarray(0, 60));
    await page.locator('#textureFile').setInputFiles(damaged);
    await expect(page.locator('#textureNote')).toHaveText(
      "Cannot read the texture picture 'damaged.png': no picture format this browser reads.");
    // texmap-render's sentence, with its decoder's reason.
    const unread = spawnSync(texmapRender, ['--texture', 'damaged.png', '--output', 'out.ppm', '--', ...DEFAULT_TEXTS],
      { cwd: dir, encoding: 'utf8' });
    expect(unread.stderr).toMatch(/^texmap-render: Cannot read the texture picture 'damaged.png': .+\.\n$/);
    await expect(page.locator('#texture')).toHaveValue('builtin');
    expectSameFrame(await canvasPixels(page, 'Image1'), before, 'the texture view');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
