// The page's browser tests: Debian's chromium, headless, driving the site
// that make web puts together, served on the loopback interface only.
import { defineConfig } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.TEXMAP_SITE_DIR ?? path.join(here, '..', 'build-web', 'site');

// A free port, chosen once: the workers load this file again and inherit
// the runner's environment.
if (!process.env.TEXMAP_WEB_PORT) {
  process.env.TEXMAP_WEB_PORT = execFileSync('python3', ['-c',
    'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])']).toString().trim();
}
const origin = `http://127.0.0.1:${process.env.TEXMAP_WEB_PORT}`;

// The chromium on PATH (Debian's, from scripts/install-deps.sh) or the one
// TEXMAP_CHROMIUM names.
const chromium = process.env.TEXMAP_CHROMIUM
  ?? execFileSync('sh', ['-c', 'command -v chromium || echo /usr/bin/chromium']).toString().trim();

export default defineConfig({
  testDir: './tests',
  outputDir: path.join(here, '..', 'build-web', 'test-results'),
  fullyParallel: true,
  workers: Number(process.env.JOBS ?? 4),
  reporter: 'list',
  use: {
    baseURL: `${origin}/`,
    browserName: 'chromium',
    headless: true,
    launchOptions: {
      executablePath: chromium,
      // No connections of the browser's own (updates, sync): the tests
      // watch the page's requests, and the machine may have no network.
      // Chromium runs as root only without its sandbox.
      args: [
        '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      ],
    },
  },
  projects: [
    { name: 'page', testIgnore: /measure/ },
    // make measure-web: the numbers for the notes, asserted nowhere.
    { name: 'measure', testMatch: /measure/ },
  ],
  webServer: {
    command: `python3 -m http.server --bind 127.0.0.1 ${process.env.TEXMAP_WEB_PORT} --directory "${siteDir}"`,
    url: `${origin}/index.html`,
    reuseExistingServer: false,
    stdout: 'ignore',
    stderr: 'ignore',
  },
});
