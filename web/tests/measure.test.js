// make measure-web: the page's transfer size, the time from load to its
// first frame, and its pass against texmap-render's native pass in the same
// run, each a median of several runs. Printed and written to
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
  const text = `${lines.join('\n')}\n`;
  console.log(text);
  writeFileSync(path.join(here, '..', '..', 'build-web', 'measurements.txt'), text);
});
