// The pages' service worker (isolation-worker.js) on a plain static host, in Chromium and Firefox:
// it isolates the program's pages and nothing else of the site, even in its scope; it leaves
// redirects as they are; and it goes when its script is removed from the site.
// Run: node --test tests/web/isolation_worker.test.mjs (after bash scripts/web.sh --build-only).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startPlainServer, startBrowser, siteFolder, repository, patience } from './harness.mjs';

// The site: the built folder, linked, beside other pages of the site's own, one of them in the
// worker's scope (balls-extra.html) showing a picture of another origin, and a folder that the
// server reaches through a redirect (/sub to /sub/). The picture's origin sends no
// Cross-Origin-Resource-Policy: an isolated page could not show it.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-isolation-worker-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
const site = path.join(work, 'site');
const elsewhere = path.join(work, 'elsewhere');
fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
fs.mkdirSync(elsewhere);
for (const entry of fs.readdirSync(siteFolder)) fs.symlinkSync(path.join(siteFolder, entry), path.join(site, entry));
fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<!doctype html><title>sub</title>\n');
fs.copyFileSync(path.join(repository, 'docs/pile.png'), path.join(elsewhere, 'picture.png'));

const plain = await startPlainServer(site);
const pictures = await startPlainServer(elsewhere);
after(() => {
  plain.stop();
  pictures.stop();
});
fs.writeFileSync(path.join(site, 'balls-extra.html'),
  `<!doctype html><title>extra</title><img id="picture" src="${pictures.url}picture.png">\n`);

const workerScript = path.join(site, 'isolation-worker.js');

// Until `fn()` in the tab is true, asked again after a navigation or reload destroyed the context.
async function waitInTab(tab, fn, what) {
  const giveUp = Date.now() + patience;
  for (;;) {
    try {
      if (await tab.evaluate(fn)) return;
    } catch {
      // the page is being replaced (the reload after the registration)
    }
    if (Date.now() > giveUp) throw new Error(`${what}: not within ${patience / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const goTo = async (tab, url) => {
  await tab.page.goto(url, { timeout: patience });
};

// A page B that registered the worker and runs, isolated by it, with threads.
async function isolatedProgram(browser) {
  const tab = await browser.open(`${plain.url}balls-B.html`);
  await waitInTab(tab, () => crossOriginIsolated && document.body.dataset.state === 'running', 'page B isolated and running');
  assert.equal(await tab.evaluate(() => document.body.dataset.form), 'threads');
  return tab;
}

for (const browserName of ['chromium', 'firefox']) {
  test(`${browserName}: another page in the worker's scope is not isolated and shows a picture of another origin`, async () => {
    const browser = await startBrowser(browserName);
    try {
      const tab = await isolatedProgram(browser);
      await goTo(tab, `${plain.url}balls-extra.html`);
      await waitInTab(tab, () => document.getElementById('picture').complete, 'the picture loaded or refused');
      const seen = await tab.evaluate(() => ({
        controlled: navigator.serviceWorker.controller !== null,
        isolated: crossOriginIsolated,
        pictureWidth: document.getElementById('picture').naturalWidth,
      }));
      // Under the worker, as its scope says, and left alone by it.
      assert.deepEqual(seen, { controlled: true, isolated: false, pictureWidth: 1160 });
      // The program's pages still are isolated.
      await goTo(tab, `${plain.url}balls-D.html?elapsed=0.1`);
      await waitInTab(tab, () => crossOriginIsolated && document.body.dataset.state === 'running', 'page D isolated and running');
      await tab.close();
    } finally {
      await browser.stop();
    }
  });

  test(`${browserName}: a redirect asked for by an isolated page comes back as the redirect it is`, async () => {
    const browser = await startBrowser(browserName);
    try {
      const tab = await isolatedProgram(browser);
      const answer = await tab.evaluate(async () => {
        const response = await fetch('sub');
        return { status: response.status, redirected: response.redirected, url: response.url, text: await response.text() };
      });
      assert.deepEqual(answer, { status: 200, redirected: true, url: `${plain.url}sub/`, text: '<!doctype html><title>sub</title>\n' });
      await tab.close();
    } finally {
      await browser.stop();
    }
  });

  test(`${browserName}: once its script is removed from the site, the worker unregisters at the next page opened`, async () => {
    const browser = await startBrowser(browserName);
    try {
      const tab = await isolatedProgram(browser);
      const registrations = () => tab.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length);
      assert.equal(await registrations(), 1);
      fs.unlinkSync(workerScript);
      try {
        await goTo(tab, `${plain.url}balls-B.html`);
        await waitInTab(tab, async () => (await navigator.serviceWorker.getRegistrations()).length === 0, 'the registration gone');
        // And so the next load of a page is not isolated: without a worker to register it runs on
        // one thread, as on any host that cannot isolate it.
        await goTo(tab, `${plain.url}balls-B.html`);
        await waitInTab(tab, () => document.body.dataset.state === 'running', 'page B running');
        assert.deepEqual(await tab.evaluate(() => ({ isolated: crossOriginIsolated, form: document.body.dataset.form })),
          { isolated: false, form: 'one-thread' });
      } finally {
        fs.symlinkSync(path.join(siteFolder, 'isolation-worker.js'), workerScript);
      }
      await tab.close();
    } finally {
      await browser.stop();
    }
  });
}
