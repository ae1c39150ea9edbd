// The built folder on hosts that send no special header, by the three routes a shared page takes:
// a plain static server on 127.0.0.1 (the service worker isolates the page after one reload and
// the threaded program runs), the file opened from disk, and plain HTTP under a host name that is
// not this machine's own (not a secure context: no service worker, so the one-thread program).
// The host name is mapped to 127.0.0.1 inside the browser: no traffic leaves the machine.
// Run: node --test tests/web/static_host.test.mjs (after bash scripts/web.sh --build-only).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { startServer, startPlainServer, startBrowser, openPage, canvasColours, waitForTitle, siteFolder, patience, readConfigurations } from './harness.mjs';

const configurations = Object.fromEntries(
  Object.values(readConfigurations()).map((c) => [c.name, { width: c.screenWidth, height: c.screenHeight }]));
const lanHost = 'balls.test';

// The plain server serves a folder of its own: the built files, linked, and a file the tests change.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-static-host-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
for (const entry of fs.readdirSync(siteFolder)) fs.symlinkSync(path.join(siteFolder, entry), path.join(folder, entry));
// One of the program's files, which the service worker fetches for its pages: the test of what it
// keeps puts a file of its own in place of the build's for a while.
const probeName = 'balls-D-one-thread.js';
const probe = path.join(folder, probeName);

let plain;
let isolating;
let chromium;
before(async () => {
  plain = await startPlainServer(folder);
  isolating = await startServer();
  chromium = await startBrowser({ extraArgs: [`--host-resolver-rules=MAP ${lanHost} 127.0.0.1`] });
});
after(async () => {
  await chromium?.stop();
  plain?.stop();
  isolating?.stop();
});

// What a person sees: the program running in the expected form, black discs on magenta filling
// part of the image, the frame counter in the title, and nothing thrown.
async function assertRuns({ page, problems, consoleErrors }, name, form, note = /^One thread: .*same results/) {
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', await page.locator('body').innerText());
  assert.equal(await page.evaluate(() => document.body.dataset.form), form);
  assert.match(await waitForTitle(page), /^Zuvoz! - FPS: \d+$/);
  const { width, height } = configurations[name];
  const counts = await canvasColours(page);
  const magenta = counts['255,0,255,255'] ?? 0;
  const black = counts['0,0,0,255'] ?? 0;
  assert.equal(magenta + black, width * height, `other colours: ${JSON.stringify(counts)}`);
  assert.ok(black > (width * height) / 50 && magenta > (width * height) / 3, `${black} black, ${magenta} magenta pixels`);
  // The line under the image says which form runs and why; the threaded page measures which of
  // its two forms of the sub-steps is faster and says what it found.
  const line = page.locator('#form-note');
  if (form === 'threads') {
    await page.waitForFunction(() => /runs: measured here over \d+ frames of each/.test(document.getElementById('form-note').innerText),
      null, { timeout: patience });
    const chosen = await page.evaluate(() => document.body.dataset.subSteps);
    const said = await line.innerText();
    assert.match(said, chosen === 'workers' ? /^Six workers a sub-step runs/ : /^One thread runs/);
    // The first measurement runs the faster of the two.
    const [, oneThread, workers] = /one thread took ([0-9.]+) ms an update, six workers ([0-9.]+) ms/.exec(said).map(Number);
    if (oneThread !== workers) assert.equal(chosen, oneThread < workers ? 'one-thread' : 'workers', said);
  } else {
    assert.match(await line.innerText(), note);
  }
  assert.equal(await line.isVisible(), true);
  assert.deepEqual(problems, []);
  assert.deepEqual(consoleErrors, []);
}

for (const name of Object.keys(configurations)) {
  test(`configuration ${name} on a plain static server at 127.0.0.1: isolated by its service worker after one reload, threads`, async () => {
    const opened = await openPage(chromium.browser, `${plain.url}balls-${name}.html`);
    try {
      // The first load registers the worker and reloads; the state seen is the second load's.
      await opened.page.waitForFunction(() => document.body.dataset.form !== undefined, null, { timeout: patience });
      await opened.page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: patience });
      assert.equal(await opened.page.evaluate(() => crossOriginIsolated), true);
      assert.equal(await opened.page.evaluate(() => performance.getEntriesByType('navigation')[0].type), 'reload');
      await assertRuns(opened, name, 'threads');
      // Another page of the site is isolated from its first load on.
      await opened.page.goto(`${plain.url}balls-B.html`);
      await opened.page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: patience });
      assert.equal(await opened.page.evaluate(() => performance.getEntriesByType('navigation')[0].type), 'navigate');
      await assertRuns(opened, 'B', 'threads');
    } finally {
      await opened.context.close();
    }
  });

  test(`configuration ${name} opened from disk: one thread, with the line that says so`, async () => {
    const url = pathToFileURL(path.join(siteFolder, `balls-${name}.html`)).href;
    const opened = await openPage(chromium.browser, url);
    try {
      assert.equal(await opened.page.evaluate(() => crossOriginIsolated), false);
      await assertRuns(opened, name, 'one-thread');
    } finally {
      await opened.context.close();
    }
  });
}

test('plain HTTP under another host name (not a secure context): one thread; threads=on says why not', async () => {
  const base = `http://${lanHost}:${plain.port}/`;
  const opened = await openPage(chromium.browser, `${base}balls-D.html`);
  try {
    assert.equal(await opened.page.evaluate(() => isSecureContext), false);
    await assertRuns(opened, 'D', 'one-thread');
    assert.match(await opened.page.locator('#form-note').innerText(), /not cross-origin isolated/);

    await opened.page.goto(`${base}balls-D.html?threads=on`);
    await opened.page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: patience });
    assert.equal(await opened.page.evaluate(() => document.body.dataset.state), 'unsupported');
    assert.match(await opened.page.locator('#message').innerText(), /threads=on asks for threads.*not cross-origin isolated/);
  } finally {
    await opened.context.close();
  }
});

test('threads=off runs the one-thread form on an isolated page too', async () => {
  const opened = await openPage(chromium.browser, `${isolating.url}balls-C.html?threads=off`);
  try {
    assert.equal(await opened.page.evaluate(() => crossOriginIsolated), true);
    await assertRuns(opened, 'C', 'one-thread', /^One thread, as \?threads=off asks\.$/);
  } finally {
    await opened.context.close();
  }
});

// The form chosen by the number of cores the browser reports, and the query that overrides it.
const coreChoices = [
  { cores: 1, query: '', form: 'one-thread' },
  { cores: 2, query: '', form: 'one-thread' },
  { cores: 5, query: '', form: 'one-thread' },
  { cores: 6, query: '', form: 'threads' },
  { cores: 2, query: '?threads=on', form: 'threads' },
  { cores: 16, query: '?threads=off', form: 'one-thread' },
];
test('fewer than six cores: the one-thread form, unless threads=on asks for the threads', async () => {
  for (const { cores, query, form } of coreChoices) {
    const opened = await openPage(chromium.browser, `${isolating.url}balls-B.html${query}`, { cores });
    try {
      const why = `${cores} cores${query}`;
      assert.equal(await opened.page.evaluate(() => document.body.dataset.form), form, why);
      // Threads forced: the workers, without measuring.
      if (query === '?threads=on') {
        await opened.page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: patience });
        assert.equal(await opened.page.evaluate(() => document.body.dataset.subSteps), 'workers', why);
        assert.match(await opened.page.locator('#form-note').innerText(), /^Threads, six workers a sub-step, as \?threads=on asks/, why);
      }
      assert.equal(await opened.page.evaluate(() => document.body.dataset.state), 'running', why);
      if (form === 'one-thread' && query === '') {
        assert.match(await opened.page.locator('#form-note').innerText(), new RegExp(`^One thread: on ${cores} cores`), why);
      }
    } finally {
      await opened.context.close();
    }
  }
});

test('the service worker keeps nothing: a file of the program changed on the server is seen changed at once', async () => {
  const opened = await openPage(chromium.browser, `${plain.url}balls-B.html`);
  try {
    await opened.page.waitForFunction(() => crossOriginIsolated && document.body.dataset.state === 'running', null, { timeout: patience });
    // Last changed a day ago: a browser left to itself would take its copy as fresh for hours.
    const dayAgo = Date.now() / 1000 - 86400;
    const fetchProbe = () => opened.page.evaluate(async (name) => {
      const response = await fetch(name);
      return { text: await response.text(), coep: response.headers.get('Cross-Origin-Embedder-Policy') };
    }, probeName);
    fs.rmSync(probe);
    fs.writeFileSync(probe, 'first build\n');
    fs.utimesSync(probe, dayAgo, dayAgo);
    assert.deepEqual(await fetchProbe(), { text: 'first build\n', coep: 'require-corp' });
    fs.writeFileSync(probe, 'second build\n');
    fs.utimesSync(probe, dayAgo + 60, dayAgo + 60);
    assert.deepEqual(await fetchProbe(), { text: 'second build\n', coep: 'require-corp' });
    assert.equal(await opened.page.evaluate(async () => (await caches.keys()).length), 0);
  } finally {
    fs.rmSync(probe, { force: true });
    fs.symlinkSync(path.join(siteFolder, probeName), probe);
    await opened.context.close();
  }
});

// Every query the page reads, with values it must refuse: the page says at once what is wrong
// and what is allowed.
const badQueries = [
  { query: 'workers=0', says: /workers=0.*whole number from 4 to 64/ },
  { query: 'workers=-1', says: /workers=-1.*whole number from 4 to 64/ },
  { query: 'workers=abc', says: /workers=abc.*whole number from 4 to 64/ },
  { query: 'workers=', says: /workers=: .*whole number from 4 to 64/ },
  { query: 'workers=2.5', says: /workers=2\.5.*whole number/ },
  { query: 'workers=65', says: /workers=65.*from 4 to 64/ },
  // A pool smaller than the workers of a sub-step that run at once could never run one.
  { query: 'workers=1', says: /workers=1: .*from 4 to 64.*four response workers/ },
  { query: 'workers=3', says: /workers=3: .*from 4 to 64/ },
  // Frame times as the program's single-precision numbers: 1e-50 and 1e-39 become 0 and a
  // subnormal, neither a time a frame can run for.
  { query: 'elapsed=1e-50', says: /elapsed=1e-50: .*from 1\.1754944e-38 .* up to 5/ },
  { query: 'elapsed=1e-39', says: /elapsed=1e-39: .*smallest normal/ },
  { query: 'elapsed=0', says: /elapsed=0: .*from 1\.1754944e-38/ },
  { query: 'elapsed=-1', says: /elapsed=-1: / },
  { query: 'elapsed=5.5', says: /elapsed=5\.5: .*up to 5/ },
  { query: 'elapsed=0x10', says: /elapsed=0x10: / },
  { query: 'prerun=ten', says: /prerun=ten.*whole number from 0/ },
  { query: 'prerun=5&timed=0', says: /timed=0.*whole number from 1/ },
  { query: 'timed=5', says: /timed is read only with prerun/ },
  { query: 'threads=maybe', says: /threads=maybe.*on, off or auto/ },
  { query: 'workers=0&threads=x', says: /^(?=[^]*workers=0: )(?=[^]*threads=x: )/ },
];
test('a bad query value: the page says what is wrong and what is allowed, and loads nothing', async () => {
  const context = await chromium.browser.newContext();
  try {
    const page = await context.newPage();
    for (const { query, says } of badQueries) {
      await page.goto(`${isolating.url}balls-A.html?${query}`);
      await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: patience });
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'bad-query', query);
      assert.match(await page.locator('#message').innerText(), says, query);
      const loaded = await page.evaluate(() => ({
        worker: ballsProgram.worker !== null,
        scripts: performance.getEntriesByType('resource').map((entry) => entry.name).filter((name) => /balls-A.*\.js/.test(name)),
      }));
      assert.deepEqual(loaded, { worker: false, scripts: [] }, `${query}: the program was loaded`);
    }
  } finally {
    await context.close();
  }
});
