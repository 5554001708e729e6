// A page that cannot start says what failed and what to do, and leaves
// every control disabled; one that can enables them all.
import { test, expect, openPage } from './texmap-page.js';

const controls = ['#RadioButton1', '#RadioButton2', '#TrackBar1', '#Edit1', '#Edit12', '#SpeedButton1', '#live', '#sideBySide'];

const failures = [
  { name: 'no WebAssembly', setup: (page) => page.addInitScript(() => { delete window.WebAssembly; }),
    text: /^This browser cannot run WebAssembly, .* open the page in a current browser/ },
  { name: 'texmap.js missing', route: ['**/texmap.js', { status: 404, body: 'Not found' }],
    text: /^The page's script texmap.js could not be loaded: check that all of the page's files are on the server/ },
  { name: 'texmap.js damaged', route: ['**/texmap.js', { contentType: 'text/javascript', body: 'const = ;' }],
    text: /^The page's script texmap.js could not run \(.+\): it is damaged; build the page again/ },
  // The page's other scripts are modules texmap.js imports: it runs only
  // when all of them load, so their failures are its own.
  { name: 'a script texmap.js imports missing', route: ['**/address.js', { status: 404, body: 'Not found' }],
    text: /^The page's script texmap.js could not be loaded: check that all of the page's files are on the server/ },
  { name: 'a script texmap.js imports damaged', route: ['**/probe.js', { contentType: 'text/javascript', body: 'const = ;' }],
    text: /^The page's script texmap.js could not run \(.+\): it is damaged; build the page again/ },
  { name: 'the module missing', route: ['**/texmap-core.mjs', { status: 404, body: 'Not found' }],
    text: /^The renderer's module texmap-core.mjs could not be loaded \(.+\): check that all/ },
  { name: 'the module of the wrong type', route: ['**/texmap-core.mjs', { contentType: 'text/plain', body: 'export default 1;' }],
    text: /^The renderer's module texmap-core.mjs could not be loaded/ },
  { name: 'the .wasm missing', route: ['**/texmap-core.wasm', { status: 404, body: 'Not found' }],
    text: /^The renderer's file texmap-core.wasm could not be loaded \(HTTP 404\): check that all/ },
  { name: 'the .wasm an HTML page', route: ['**/texmap-core.wasm', { contentType: 'text/html', body: '<html>Moved</html>' }],
    text: /^The renderer's file texmap-core.wasm is damaged or not WebAssembly \(.+\): build the page again/ },
  { name: 'the .wasm cut short', truncateWasm: true,
    text: /^The renderer's file texmap-core.wasm is damaged or not WebAssembly/ },
];

for (const failure of failures) {
  test(`${failure.name}: the page says so and its controls stay disabled`, async ({ page }) => {
    if (failure.setup) await failure.setup(page);
    if (failure.route) await page.route(failure.route[0], (route) => route.fulfill(failure.route[1]));
    if (failure.truncateWasm) {
      await page.route('**/texmap-core.wasm', async (route) => {
        const response = await route.fetch();
        const body = await response.body();
        await route.fulfill({ response, body: body.subarray(0, body.length >> 1) });
      });
    }
    await page.goto('/');
    await expect(page.locator('#loadStatus')).toHaveText(failure.text);
    await expect(page.locator('#loadStatus')).toBeVisible();
    for (const control of controls) await expect(page.locator(control), control).toBeDisabled();
    await expect(page.locator('#TrackBar1')).toBeHidden();
    expect(await page.locator('#link').getAttribute('href')).toBeNull();
  });
}

test('without JavaScript the page says what it needs', async ({ browser }) => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto('/');
  await expect(page.locator('p.load-status.failed')).toHaveText(
    'This page draws its pictures with JavaScript, which is turned off: turn JavaScript on for this page and load it again.');
  await expect(page.locator('#loadStatus')).toBeHidden();
  await expect(page.locator('#Edit1')).toBeDisabled();
  await context.close();
});

test('once the renderer is ready every control is enabled and the status is gone', async ({ page }) => {
  await openPage(page);
  for (const control of controls) await expect(page.locator(control), control).toBeEnabled();
  await expect(page.locator('#loadStatus')).toBeHidden();
  await expect(page.locator('#TrackBar1')).toBeVisible();
});
