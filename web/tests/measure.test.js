// make measure-web: the page's transfer size, the time from load to its
// first frame, its pass against texmap-render's native pass in the same
// run, each a median of several runs; the redraws per second of a
// continuous drag with the CPU slowed four times, one redraw with side by
// side off and on (the error map) and with a pixel probed, and how long a keystroke
// in a 1 MiB field takes to reach the screen. Printed and written to
// build-web/measurements.txt; nothing here is asserted about time.
import { test, openPage, DEFAULT_TEXTS } from './texmap-page.js';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const texmapRender = process.env.TEXMAP_RENDER ?? path.join(here, '..', '..', 'build', 'bin', 'texmap-render');
const RUNS = 7;
const PASSES = 1000;
// The native pass is shorter: more of them, so that the process's own
// variation is small beside them.
const NATIVE_PASSES = 5000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Milliseconds of one native pass: the process with NATIVE_PASSES + 1
// passes less the one with 1, so start-up and writing cancel out.
function nativePass(mode) {
  const run = (passes) => {
    const start = process.hrtime.bigint();
    const result = spawnSync(texmapRender, ['--mode', mode, '--passes', String(passes), '--', ...DEFAULT_TEXTS]);
    if (result.status !== 0) throw new Error(`texmap-render: ${result.stderr}`);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  return (run(NATIVE_PASSES + 1) - run(1)) / NATIVE_PASSES;
}

test('the page measured', async ({ browser, page }) => {
  test.setTimeout(300_000);
  const lines = [];
  const transfers = [];
  const firstFrames = [];
  for (let i = 0; i < RUNS; ++i) {
    // A new context each time: nothing comes from a cache.
    const context = await browser.newContext();
    const fresh = await context.newPage();
    const finished = [];
    fresh.on('requestfinished', (request) => finished.push(request));
    await openPage(fresh);
    await fresh.waitForLoadState('networkidle');
    let total = 0;
    for (const request of finished) {
      const s = await request.sizes();
      total += s.responseBodySize + s.responseHeadersSize;
    }
    transfers.push(total);
    firstFrames.push(await fresh.evaluate(() => performance.getEntriesByName('texmap-first-frame')[0].startTime));
    if (i === 0) lines.push(`files: ${finished.map((r) => new URL(r.url()).pathname).join(' ')}`);
    await context.close();
  }
  lines.push(`transfer at load: ${median(transfers)} bytes (all files with their response headers; no cache)`);
  lines.push(`load to first frame in headless Chromium: ${median(firstFrames).toFixed(1)} ms (median of ${RUNS})`);

  for (const mode of ['affine', 'perspective']) {
    await openPage(page, `#mode=${mode}`);
    const inPage = [];
    const native = [];
    for (let i = 0; i < RUNS; ++i) {
      inPage.push(await page.evaluate((n) => window.texmapTimePasses(n), PASSES));
      native.push(nativePass(mode));
    }
    const p = median(inPage);
    const n = median(native);
    lines.push(`default ${mode} pass: ${p.toFixed(3)} ms in the page, ${n.toFixed(3)} ms native, ratio ${(p / n).toFixed(2)} ` +
               `(medians of ${RUNS} runs of ${PASSES} passes in the page, ${NATIVE_PASSES} native)`);
  }
  for (const [what, fragment] of [['side by side off', '#side=off'], ['side by side on', '#side=on'],
                                  ['side by side on, a pixel probed', '#side=on&probe=150,150']]) {
    lines.push(`redraw (the redraw button), ${what}: ${(await redrawTime(page, fragment)).toFixed(2)} ms ` +
               `(median of ${RUNS} runs of ${REDRAWS})`);
  }
  for (const side of [false, true]) {
    const { redraws, frames } = await throttledDrag(page, side);
    lines.push(`continuous drag at 4x CPU throttling, side by side ${side ? 'on' : 'off'}: ` +
               `${redraws.toFixed(1)} redraws/s (${frames.toFixed(1)} animation frames/s; over ${DRAG_SECONDS} s)`);
  }
  lines.push(`motion at 4x CPU throttling: ${(await throttledMotion(page)).toFixed(1)} redraws/s (over ${DRAG_SECONDS} s)`);
  for (const [what, text] of [['leading spaces, an integer', `${' '.repeat(1 << 20)}8`], ['digits, reported', '9'.repeat(1 << 20)]]) {
    const keystroke = await longFieldKeystroke(page, text);
    lines.push(`keystroke in a 1 MiB field (${what}) to the next frame: ${keystroke.toFixed(1)} ms (median of ${RUNS})`);
  }
  // The browser's own share: the same keystroke in a page of one bare field.
  const bare = await longFieldKeystroke(page, `${' '.repeat(1 << 20)}8`, true);
  lines.push(`the same keystroke in a page holding only that field: ${bare.toFixed(1)} ms (median of ${RUNS})`);
  const text = `${lines.join('\n')}\n`;
  console.log(text);
  writeFileSync(path.join(here, '..', '..', 'build-web', 'measurements.txt'), text);
});

// One redraw with the given fragment's options: the redraw button pressed
// REDRAWS times in a row (a click runs the redraw at once), in milliseconds
// each. Works on any version of the page, so a before and an after compare.
const REDRAWS = 50;
async function redrawTime(page, fragment) {
  await openPage(page, fragment);
  const times = [];
  for (let i = 0; i < RUNS; ++i) {
    times.push(await page.evaluate((count) => {
      const button = document.getElementById('SpeedButton1');
      const start = performance.now();
      for (let k = 0; k < count; ++k) button.click();
      return (performance.now() - start) / count;
    }, REDRAWS));
  }
  return median(times);
}

const DRAG_SECONDS = 3;

// Corner 2's handle moved to and fro without pause for DRAG_SECONDS, the
// CPU slowed four times as on a slow phone: the redraws and the animation
// frames per second.
async function throttledDrag(page, side) {
  await openPage(page, side ? '#side=on' : '#side=off');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  try {
    const box = await page.locator('#corner2').boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.evaluate(() => {
      window.measuredFrames = 0;
      const count = () => { ++window.measuredFrames; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const start = await page.evaluate(() => [performance.now(), window.texmapRedrawCount(), window.measuredFrames]);
    // A move every 4 ms, as a fast mouse reports them, none waiting for the
    // one before (a move that waits for the page's answer comes only some 25
    // times a second under throttling, and would measure the harness).
    const sent = [];
    const until = Date.now() + DRAG_SECONDS * 1000;
    for (let i = 0; Date.now() < until; ++i) {
      sent.push(cdp.send('Input.dispatchMouseEvent', {
        type: 'mouseMoved', x: x + (i % 40) - 20, y: y + ((i * 3) % 30) - 15, button: 'left', buttons: 1,
      }));
      await new Promise((resolve) => { setTimeout(resolve, 4); });
    }
    await Promise.all(sent);
    const end = await page.evaluate(() => [performance.now(), window.texmapRedrawCount(), window.measuredFrames]);
    await page.mouse.up();
    const seconds = (end[0] - start[0]) / 1000;
    return { redraws: (end[1] - start[1]) / seconds, frames: (end[2] - start[2]) / seconds };
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  }
}

// A digit typed at the end of a 1 MiB field, live redrawing on: from the
// key's event to the start of the frame after the one that drew it. The
// field holds 1 MiB of leading spaces before its digits (an integer, so the
// pass draws), or of digits (not one, so the report quotes it).
async function longFieldKeystroke(page, text, bare = false) {
  if (bare) await page.setContent('<input id="Edit4">');
  else await openPage(page);
  await page.locator('#Edit4').fill(text);
  await page.locator('#Edit4').press('End');
  const times = [];
  for (let i = 0; i < RUNS; ++i) {
    await page.evaluate(() => {
      window.keyTime = new Promise((resolve) => {
        document.getElementById('Edit4').addEventListener('keydown', (event) => {
          const pressed = event.timeStamp;
          requestAnimationFrame(() => requestAnimationFrame((now) => resolve(now - pressed)));
        }, { once: true });
      });
    });
    await page.keyboard.press('9');
    times.push(await page.evaluate(() => window.keyTime));
  }
  return median(times);
}

// The quad swinging (Turn) with the CPU slowed four times: redraws per second.
async function throttledMotion(page) {
  await openPage(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  try {
    await page.locator('#play').click();
    const start = await page.evaluate(() => [performance.now(), window.texmapRedrawCount()]);
    await page.waitForTimeout(DRAG_SECONDS * 1000);
    const end = await page.evaluate(() => [performance.now(), window.texmapRedrawCount()]);
    await page.locator('#play').click();
    return (end[1] - start[1]) / ((end[0] - start[0]) / 1000);
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  }
}
