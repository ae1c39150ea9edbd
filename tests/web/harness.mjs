// The web server and the browsers for the page tests and the benchmark: started on a free port and
// stopped by their process ids, whatever happens to the run. Headless Chromium is driven over the
// DevTools protocol (playwright-core), Firefox over WebDriver BiDi (puppeteer-core); both are the
// machine's own, nothing is downloaded. A test sees either through the same Tab (below).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repository = path.resolve(here, '../..');
export const siteFolder = process.env.BALLS_WEB_SITE ?? path.join(repository, 'build/web');

// The configurations as the build read them from their one list, the table in
// config/build_configuration.hpp: configurations.json beside the pages, name -> { name, program,
// screenWidth, screenHeight, subStepCount, radiusBase, gridGap, velocityFactor, startingBalls },
// in the table's order. `built` (the default) keeps the configurations this build made pages of;
// balls-sim runs every one of the table.
export function readConfigurations({ built = true } = {}) {
  const file = path.join(siteFolder, 'configurations.json');
  const list = JSON.parse(fs.readFileSync(file, 'utf8'));
  const kept = built ? list.configurations.filter((c) => list.built.includes(c.name)) : list.configurations;
  if (kept.length === 0) throw new Error(`${file} lists no configuration`);
  return Object.fromEntries(kept.map((c) => [c.name, c]));
}
// The binary itself: Debian's /usr/bin/chromium-headless-shell is a shell script that waits for it.
const chromiumPath = process.env.BALLS_CHROMIUM ?? '/usr/lib/chromium/chromium-headless-shell';

// Firefox as found on PATH (Debian's firefox-esr).
function firefoxPath() {
  if (process.env.BALLS_FIREFOX) return process.env.BALLS_FIREFOX;
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['firefox-esr', 'firefox']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no firefox-esr or firefox on PATH (bash scripts/install-web-dependencies.sh --tests installs it)');
}

// A page's load, and anything the tests wait for, may take long on a loaded two-core machine:
// every wait is bounded by what the page shows, with room to spare.
export const patience = 120000;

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

// Starts web/serve.mjs on a free port, serving `folder`; resolves to {url, stop}.
export async function startServer({ isolation = true, folder = siteFolder } = {}) {
  const args = [path.join(repository, 'web/serve.mjs'), folder, '--port', '0'];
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
async function startChromium({ extraArgs = [] } = {}) {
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
      const timer = setTimeout(() => reject(new Error(`the browser did not start within 60 s: ${output}`)), 60000);
      child.stderr.on('data', (chunk) => {
        output += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(output);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the browser ended with status ${code}: ${output}`)); });
    });
    const browser = await chromium.connectOverCDP(endpoint);
    return {
      name: 'chromium',
      browser,
      open: async (url, options) => new ChromiumTab(await openPage(browser, url, options)),
      stop: () => stop(browser),
    };
  } catch (error) {
    await stop(null);
    throw error;
  }
}

// Firefox would otherwise reach out on its own (updates, captive-portal and connectivity checks,
// push, telemetry, safe browsing): every connection that is not to this machine goes to a proxy
// on a closed loopback port, and no name is looked up beyond it. Pages on 127.0.0.1 and localhost
// never go through a proxy.
const firefoxPreferences = {
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 9,
  'network.proxy.socks_remote_dns': true,
  'network.trr.mode': 5,
  'network.dns.disablePrefetch': true,
  'network.dns.localDomains': 'dummy.test',
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'dom.push.connection.enabled': false,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'browser.safebrowsing.update.enabled': false,
  'extensions.blocklist.enabled': false,
};

// Headless Firefox over WebDriver BiDi.
async function startFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-firefox-'));
  let browser;
  const stop = async () => {
    if (browser) await Promise.race([browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
    const pid = browser?.process()?.pid;
    if (pid) stopProcess(pid);
    fs.rmSync(profile, { recursive: true, force: true });
  };
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: firefoxPath(),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: firefoxPreferences,
      timeout: 60000,
      protocolTimeout: patience,
      handleSIGINT: false,
      handleSIGTERM: false,
    });
    started.add(browser.process().pid);
    return {
      name: 'firefox',
      browser,
      open: async (url, options) => FirefoxTab.open(browser, url, options),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// `name`: chromium or firefox. Resolves to {name, browser, open(url, options) → Tab, stop()}.
// `options`: startChromium's. A first argument that is an object is Chromium's options.
export async function startBrowser(name = 'chromium', options = {}) {
  if (typeof name === 'object') return startChromium(name);
  if (name === 'chromium') return startChromium(options);
  if (name === 'firefox') return startFirefox();
  throw new Error(`no browser named ${name}`);
}

const loaded = () => document.body.dataset.state !== 'loading';

// Makes the page see `cores` cores (navigator.hardwareConcurrency): it chooses its form by them.
function claimCores(count) {
  Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => count, configurable: true });
}

// Opens a page of the site in Chromium and waits until the program runs (or the page says why it
// cannot). Resolves to the playwright page, its context and the page's uncaught errors.
// The page chooses its form by the number of cores it is told of: `cores` (16 unless a test asks
// for another, null for the machine's own), so that the tests see the same form on every machine.
export async function openPage(browser, url, { viewport = { width: 1280, height: 800 }, deviceScaleFactor = 1, hasTouch = false, initScript, cores = 16 } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor, hasTouch });
  if (cores !== null) await context.addInitScript(claimCores, cores);
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  // What the console shows as errors (a file that was not found, an error in a worker).
  const consoleErrors = [];
  page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  await page.goto(url, { timeout: patience });
  await page.waitForFunction(loaded, null, { timeout: patience });
  return { page, context, problems, consoleErrors };
}

// A key as a key event describes it: what it types (`key`) and where it sits (`code`).
export const keys = {
  x: { key: 'x', code: 'KeyX', keyCode: 88, text: 'x' },
  space: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
  escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
};

// One open page of either browser, with the few things the tests do to it. Every input goes
// through the browser's own input pipeline, so that the page receives trusted events.
class Tab {
  // `fn(arg)` in the page.
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  title() { return this.page.title(); }
  // The canvas's place in the page, in CSS pixels.
  canvasBox() {
    return this.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }
  text(selector) { return this.evaluate((s) => document.querySelector(s).innerText, selector); }
  mouseMove(x, y) { return this.page.mouse.move(x, y); }
  mouseDown() { return this.page.mouse.down(); }
  mouseUp() { return this.page.mouse.up(); }
}

class ChromiumTab extends Tab {
  constructor({ page, context, problems, consoleErrors }) {
    super();
    this.page = page;
    this.context = context;
    this.problems = problems;
    this.consoleErrors = consoleErrors;
  }
  // Until `fn(arg)` is true in the page, checked at every animation frame.
  async waitFor(fn, arg, timeout = patience) {
    await this.page.waitForFunction(fn, arg, { timeout });
  }
  async cdp() {
    this.session ??= await this.context.newCDPSession(this.page);
    return this.session;
  }
  // Any `key` on any `code` (a layout the machine does not have), through the DevTools protocol.
  async keyDown({ key, code, keyCode = 0, text }) {
    await (await this.cdp()).send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', key, code, text, windowsVirtualKeyCode: keyCode });
  }
  async keyUp({ key, code, keyCode = 0 }) {
    await (await this.cdp()).send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
  }
  // type: start, move or end; one finger at (x, y) in CSS pixels.
  async touch(type, x, y) {
    const touchPoints = type === 'end' ? [] : [{ x, y, id: 1 }];
    await (await this.cdp()).send('Input.dispatchTouchEvent', { type: `touch${type[0].toUpperCase()}${type.slice(1)}`, touchPoints });
  }
  async close() { await this.context.close(); }
}

class FirefoxTab extends Tab {
  static async open(browser, url, { viewport = { width: 1280, height: 800 }, deviceScaleFactor = 1, hasTouch = false, initScript, cores = 16 } = {}) {
    const tab = new FirefoxTab();
    tab.context = await browser.createBrowserContext();
    tab.page = await tab.context.newPage();
    tab.page.setDefaultTimeout(patience);
    await tab.page.setViewport({ ...viewport, deviceScaleFactor, hasTouch });
    if (cores !== null) await tab.page.evaluateOnNewDocument(claimCores, cores);
    if (initScript) await tab.page.evaluateOnNewDocument(initScript);
    tab.problems = [];
    tab.page.on('pageerror', (error) => tab.problems.push(error.message));
    tab.consoleErrors = [];
    tab.page.on('console', (message) => { if (message.type() === 'error') tab.consoleErrors.push(message.text()); });
    await tab.page.goto(url, { timeout: patience });
    await tab.waitFor(loaded);
    return tab;
  }
  async waitFor(fn, arg, timeout = patience) {
    await this.page.waitForFunction(fn, { timeout, polling: 'raf' }, arg);
  }
  // BiDi names a key by what it types; Firefox places it by the US layout.
  keyDown({ key }) { return this.page.keyboard.down(key); }
  keyUp({ key }) { return this.page.keyboard.up(key); }
  async touch(type, x, y) {
    if (type === 'start') this.finger = await this.page.touchscreen.touchStart(x, y);
    else if (type === 'move') await this.finger.move(x, y);
    else await this.finger.end();
  }
  async close() { await this.context.close(); }
}

export { once };

// Counts of each colour on the canvas, as "r,g,b,a" keys, of a Playwright page or a test tab.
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
  await page.waitForFunction(() => /^Zuvoz! - FPS: \d+$/.test(document.title), null, { timeout: patience });
  return page.title();
}
