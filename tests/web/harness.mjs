// The web server and the browser for the page tests and the benchmark: started on a free port and
// stopped by their process ids, whatever happens to the run.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repository = path.resolve(here, '../..');
export const siteFolder = process.env.BALLS_WEB_SITE ?? path.join(repository, 'build/web');
// The binary itself: Debian's /usr/bin/chromium-headless-shell is a shell script that waits for it.
const chromiumPath = process.env.BALLS_CHROMIUM ?? '/usr/lib/chromium/chromium-headless-shell';

const started = new Set();  // process ids still to stop
function stopProcess(pid) {
  if (!started.delete(pid)) return;
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // already gone
  }
}
// Last resort: a test runner that ends (or is killed with SIGTERM) takes nothing with it.
process.on('exit', () => { for (const pid of [...started]) stopProcess(pid); });
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => { for (const pid of [...started]) stopProcess(pid); process.exit(130); });
}

// Starts web/serve.mjs on a free port; resolves to {url, stop}.
export async function startServer({ isolation = true } = {}) {
  const args = [path.join(repository, 'web/serve.mjs'), siteFolder, '--port', '0'];
  if (!isolation) args.push('--no-isolation');
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  started.add(child.pid);
  const stop = () => stopProcess(child.pid);
  let output = '';
  try {
    const url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the web server did not start within 10 s')), 10000);
      child.stdout.on('data', (chunk) => {
        output += chunk;
        const match = /at (http:\/\/\S+)/.exec(output);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the web server ended with status ${code}`)); });
    });
    return { url, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

// Python's static file server on 127.0.0.1 and a free port, the kind of host that sends no header
// of its own (no isolation, no cache rules), serving `folder`; resolves to {url, port, stop}.
export async function startPlainServer(folder = siteFolder) {
  const args = ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder];
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'ignore'] });
  started.add(child.pid);
  const stop = () => stopProcess(child.pid);
  try {
    const url = await new Promise((resolve, reject) => {
      let output = '';
      const timer = setTimeout(() => reject(new Error('python3 -m http.server did not start within 10 s')), 10000);
      child.stdout.on('data', (chunk) => {
        output += chunk;
        const match = /\((http:\/\/127\.0\.0\.1:\d+\/)\)/.exec(output);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`python3 -m http.server ended with status ${code}`)); });
    });
    return { url, port: Number(new URL(url).port), stop };
  } catch (error) {
    stop();
    throw error;
  }
}

// Headless Chromium, the machine's own (no download), started here so that its process id is
// known from the first moment, and reached through the DevTools protocol. No network, no
// background traffic; the sandbox only where it can work (not as root).
// `extraArgs` go to its command line (say, a host name mapped to 127.0.0.1).
export async function startBrowser({ extraArgs = [] } = {}) {
  const args = [
    ...extraArgs,
    '--headless',
    '--remote-debugging-port=0',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-default-apps',
    '--disable-sync',
    '--disable-extensions',
    '--no-first-run',
    '--no-default-browser-check',
    '--metrics-recording-only',
    '--disable-breakpad',
    '--disable-gpu',
  ];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-chromium-'));
  args.push(`--user-data-dir=${profile}`);
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Its own process group, so that stopping it takes its helper processes too.
  const child = spawn(chromiumPath, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  started.add(-child.pid);
  const stop = async (browser) => {
    if (browser) await Promise.race([browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
    stopProcess(-child.pid);
    fs.rmSync(profile, { recursive: true, force: true });
  };
  try {
    const endpoint = await new Promise((resolve, reject) => {
      let output = '';
      const timer = setTimeout(() => reject(new Error(`the browser did not start within 20 s: ${output}`)), 20000);
      child.stderr.on('data', (chunk) => {
        output += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(output);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the browser ended with status ${code}: ${output}`)); });
    });
    const browser = await chromium.connectOverCDP(endpoint);
    return { browser, stop: () => stop(browser) };
  } catch (error) {
    await stop(null);
    throw error;
  }
}

// Opens a page of the site and waits until the program runs (or the page says why it cannot).
// The page chooses its form by the number of cores it is told of: `cores` (16 unless a test asks
// for another, null for the machine's own), so that the tests see the same form on every machine.
export async function openPage(browser, url, { viewport = { width: 1280, height: 800 }, deviceScaleFactor = 1, initScript, cores = 16 } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  if (cores !== null) {
    await context.addInitScript((count) => {
      Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => count, configurable: true });
    }, cores);
  }
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: 30000 });
  return { page, context, problems };
}

export { once };

// Counts of each colour on the canvas, as "r,g,b,a" keys.
export function canvasColours(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const counts = {};
    for (let i = 0; i < data.length; i += 4) {
      const key = `${data[i]},${data[i + 1]},${data[i + 2]},${data[i + 3]}`;
      counts[key] = (counts[key] ?? 0) + 1;
    }
    return counts;
  });
}

// Waits until the title shows the frame counter, and returns it.
export async function waitForTitle(page) {
  await page.waitForFunction(() => /^Zuvoz! - FPS: \d+$/.test(document.title), null, { timeout: 20000 });
  return page.title();
}
