// The four pages in headless Chromium: what every browser is tested for (page_tests.mjs), and
// what only the DevTools protocol can do: device pixel ratios, keys of any layout, a browser
// without threads. (Served without the isolation headers, or from disk: static_host.test.mjs.)
// Run: node --test tests/web/pages.test.mjs (after the browser build: bash scripts/web.sh --build-only).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keys } from './harness.mjs';
import { pageTests, configurations, settledPage, waitForTitle, spawn, heavyRadius, waitFrames, waitUntil, tap, followingElapsed } from './page_tests.mjs';

const environment = pageTests('chromium');
const server = () => environment.server;
const openPage = (url, options) => environment.browser.open(url, options);

// Where the image sits: whole factors of device pixels in each direction, centred; shrunk by one
// ratio where factor 1 does not fit.
const placements = [
  { page: 'B', viewport: { width: 1280, height: 800 }, scale: 1, expect: { x: 60, y: 70, width: 1160, height: 660 } },
  { page: 'B', viewport: { width: 2400, height: 1400 }, scale: 1, expect: { x: 40, y: 40, width: 2320, height: 1320 } },
  { page: 'B', viewport: { width: 2400, height: 800 }, scale: 1, expect: { x: 40, y: 70, width: 2320, height: 660 } },
  // 1280 x 800 CSS pixels are 2560 x 1600 device pixels: factor 2 of device pixels, 1160 CSS pixels.
  { page: 'B', viewport: { width: 1280, height: 800 }, scale: 2, expect: { x: 60, y: 70, width: 1160, height: 660 } },
  // 1920 x 1200 device pixels: factor 1, 380 and 270 device pixels of border.
  { page: 'B', viewport: { width: 1280, height: 800 }, scale: 1.5, expect: { x: 253.33, y: 180, width: 773.33, height: 440 } },
  // 1366 x 768 does not fit 1280 pixels across: shrunk by 1280 / 1366 to 1280 x 719, centred.
  { page: 'C', viewport: { width: 1280, height: 800 }, scale: 1, expect: { x: 0, y: 40, width: 1280, height: 719 } },
];
test('the canvas is placed by whole factors of device pixels, centred, and again after a resize', async () => {
  for (const { page: name, viewport, scale, expect } of placements) {
    const tab = await openPage(`${server().url}balls-${name}.html`, { viewport, deviceScaleFactor: scale });
    try {
      const box = await tab.canvasBox();
      for (const key of Object.keys(expect)) {
        assert.ok(Math.abs(box[key] - expect[key]) <= 1, `${JSON.stringify({ viewport, scale })}: ${key} ${box[key]}, expected ${expect[key]}`);
      }
    } finally {
      await tab.close();
    }
  }
  const tab = await openPage(`${server().url}balls-B.html`);
  try {
    await tab.page.setViewportSize({ width: 2400, height: 1400 });
    await tab.waitFor(() => document.getElementById('canvas').getBoundingClientRect().width > 2000);
    const box = await tab.canvasBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [40, 40, 2320, 1320]);
  } finally {
    await tab.close();
  }
});

// Black pixels in the band around the spawn point: a heavy ball there is pi * 42^2 = 5542 of
// them; the pile lies far below.
function blackNearSpawn(tab) {
  return tab.evaluate(({ x, y, r }) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(x - 3 * r, y - 2 * r, 6 * r, 5 * r).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] === 0 && data[i + 2] === 0) count += 1;
    return count;
  }, { x: spawn.x, y: spawn.y, r: heavyRadius });
}
const discPixels = Math.PI * heavyRadius * heavyRadius;

// Until the band holds a heavy ball (`present`), or none.
function waitForDiscNearSpawn(tab, present) {
  return waitUntil(tab, () => blackNearSpawn(tab), (count) => (present ? count >= 0.9 * discPixels : count < 0.1 * discPixels),
    present ? 'a heavy ball at the spawn point' : 'no heavy ball at the spawn point');
}

test('X is the key that types x, wherever the layout puts it; the key at KeyX typing q drops nothing', async () => {
  const tab = await settledPage(environment.browser, server());
  try {
    // Dvorak: q sits where QWERTY has X, x where it has B.
    await tab.keyDown({ key: 'q', code: 'KeyX', keyCode: 81, text: 'q' });
    await waitFrames(tab, 2);
    await tab.keyUp({ key: 'q', code: 'KeyX', keyCode: 81 });
    await waitFrames(tab, 20);
    assert.ok((await blackNearSpawn(tab)) < discPixels / 10, 'q dropped a ball');
    await tab.keyDown({ key: 'x', code: 'KeyB', keyCode: 88, text: 'x' });
    await waitFrames(tab, 2);
    await tab.keyUp({ key: 'x', code: 'KeyB', keyCode: 88 });
    await waitForDiscNearSpawn(tab, true);
  } finally {
    await tab.close();
  }
});

test('a key-up that types another letter than its key-down still releases the key', async () => {
  const tab = await settledPage(environment.browser, server());
  try {
    // x goes down on Dvorak's KeyB; the layout is switched to Russian while it is held, so its
    // key-up says и (which would name the key at KeyB, B, not X). Had X stuck down, the next
    // press would be no press and drop nothing.
    await tab.keyDown({ key: 'x', code: 'KeyB', keyCode: 88, text: 'x' });
    await waitFrames(tab, 2);
    await tab.keyUp({ key: 'и', code: 'KeyB', keyCode: 66 });
    await waitForDiscNearSpawn(tab, true);
    // Long frames take the ball down onto the pile, out of the band.
    await tab.evaluate(() => { ballsProgram.frameElapsed = 0.1; });
    await waitForDiscNearSpawn(tab, false);
    await tab.evaluate((elapsed) => { ballsProgram.frameElapsed = elapsed; }, followingElapsed);
    await tap(tab, { key: 'x', code: 'KeyB', keyCode: 88, text: 'x' });
    await waitForDiscNearSpawn(tab, true);
  } finally {
    await tab.close();
  }
});

test('the page keeps the keys the program does not read: Tab, F5, Ctrl+R go to the browser', async () => {
  const tab = await openPage(`${server().url}balls-B.html`);
  try {
    // Listening after the program's own handler, on the same target: what it left to the page.
    await tab.evaluate(() => {
      window.keysLeft = [];
      window.addEventListener('keydown', (e) => window.keysLeft.push({ code: e.code, prevented: e.defaultPrevented }));
    });
    // Tab last: it takes the focus to the page's replay bar, whose buttons keep their own keys.
    const sent = [
      { key: 'F5', code: 'F5', keyCode: 116 },
      { key: 'Control', code: 'ControlLeft', keyCode: 17 },
      { key: 'r', code: 'KeyR', keyCode: 82 },
      keys.space,
      keys.x,
      { key: 'Tab', code: 'Tab', keyCode: 9 },
    ];
    for (const key of sent) await tab.keyDown(key);
    for (const key of [...sent].reverse()) await tab.keyUp(key);
    const left = await tab.evaluate(() => window.keysLeft);
    assert.deepEqual(left, [
      { code: 'F5', prevented: false },
      { code: 'ControlLeft', prevented: false },
      { code: 'KeyR', prevented: false },
      { code: 'Space', prevented: true },
      { code: 'KeyX', prevented: true },
      { code: 'Tab', prevented: false },
    ]);
    assert.equal(await tab.evaluate(() => document.activeElement.textContent), 'Save replay');
  } finally {
    await tab.close();
  }
});

// The edges of what the query accepts run: the smallest pool of workers, the shortest and the
// longest frame time.
const edgeQueries = ['workers=4', 'elapsed=1.1754944e-38', 'elapsed=5', 'workers=4&elapsed=0.1'];
test('the smallest pool of workers and the edges of the frame time run', async () => {
  for (const query of edgeQueries) {
    const tab = await openPage(`${server().url}balls-B.html?${query}`);
    try {
      await waitForTitle(tab);
      await waitFrames(tab, 30);
      assert.equal(await tab.evaluate(() => document.body.dataset.state), 'running', query);
      assert.deepEqual(tab.problems, [], query);
    } finally {
      await tab.close();
    }
  }
});

test('a worker that cannot be started ends the run with the reason on the page', async () => {
  // A pool of one worker, which the page itself refuses, made behind its back: the sub-step's
  // second start finds the pool empty and fails at once.
  const tab = await openPage(`${server().url}balls-B.html`, {
    initScript: () => {
      let program;
      Object.defineProperty(window, 'ballsProgram', {
        configurable: true,
        get: () => program,
        set: (value) => {
          program = value;
          Object.defineProperty(program, 'workerPoolSize', { get: () => 1, set: () => {} });
        },
      });
    },
  });
  try {
    await tab.waitFor(() => document.body.dataset.state !== 'running');
    assert.equal(await tab.evaluate(() => document.body.dataset.state), 'failed');
    assert.match(await tab.text('#message'), /cannot start a worker thread/);
  } finally {
    await tab.close();
  }
});

test('without WebAssembly threads the page runs its one-thread form and says so', async () => {
  const tab = await openPage(`${server().url}balls-A.html`, {
    initScript: () => {
      const Memory = WebAssembly.Memory;
      WebAssembly.Memory = function (descriptor) {
        if (descriptor && descriptor.shared) throw new TypeError('no shared memory here');
        return new Memory(descriptor);
      };
    },
  });
  try {
    assert.equal(await tab.evaluate(() => document.body.dataset.state), 'running');
    assert.equal(await tab.evaluate(() => document.body.dataset.form), 'one-thread');
    assert.match(await tab.text('#form-note'), /^One thread: this browser has no WebAssembly threads/);
    assert.match(await waitForTitle(tab), /^Zuvoz! - FPS: \d+$/);
    assert.deepEqual(tab.problems, []);
  } finally {
    await tab.close();
  }
});

test('the index page shows the controls and opens each configuration', async () => {
  const tab = await openPage(server().url);
  try {
    const text = await tab.text('body');
    for (const control of ['X', 'SPACE', 'ESC', 'left button', 'right button']) assert.ok(text.includes(control), control);
    for (const name of Object.keys(configurations)) {
      assert.equal(await tab.page.locator(`a[href="balls-${name}.html"]`).count(), 1);
    }
    await tab.page.click('a[href="balls-D.html"]');
    await tab.waitFor(() => document.body.dataset.state === 'running');
    assert.match(tab.page.url(), /\/balls-D\.html$/);
  } finally {
    await tab.close();
  }
});

test('the benchmark mode runs its pre-run, then reports the time of the timed frames', async () => {
  const tab = await openPage(`${server().url}balls-B.html?prerun=20&timed=5`);
  try {
    await tab.waitFor(() => window.benchmarkResult !== undefined);
    const result = await tab.evaluate(() => window.benchmarkResult);
    assert.equal(result.frames, 5);
    assert.ok(result.msPerFrame > 0 && result.msPerFrame < 10000, `${result.msPerFrame} ms a frame`);
  } finally {
    await tab.close();
  }
});

// The line under the image: in a strip of the window the image leaves free, whole, over nothing;
// where the image fills the window, just below it, where the page scrolls to it.
const notePlaces = [
  { viewport: { width: 1280, height: 800 }, place: 'bottom' },
  { viewport: { width: 1400, height: 680 }, place: 'right' },
  { viewport: { width: 1160, height: 660 }, place: 'below' },
];
test('the form\'s line covers nothing of the image and is read whole, also where the image fills the window', async () => {
  const notePlace = (tab) => tab.evaluate(() => {
    const line = document.getElementById('form-note');
    const n = line.getBoundingClientRect();
    const c = document.getElementById('canvas').getBoundingClientRect();
    const overlaps = n.left < c.right && c.left < n.right && n.top < c.bottom && c.top < n.bottom;
    return {
      place: line.dataset.place, overlaps, whole: line.scrollHeight <= line.clientHeight + 1 && line.scrollWidth <= line.clientWidth + 1,
      inView: n.top >= 0 && n.bottom <= document.documentElement.clientHeight + 1 && n.left >= 0 && n.right <= document.documentElement.clientWidth + 1,
    };
  });
  for (const { viewport, place } of notePlaces) {
    const tab = await openPage(`${server().url}balls-B.html?threads=off`, { viewport });
    try {
      await tab.waitFor(() => document.getElementById('form-note').dataset.place !== undefined);
      const seen = await notePlace(tab);
      assert.deepEqual(seen, { place, overlaps: false, whole: true, inView: place !== 'below' }, JSON.stringify(viewport));
      if (place === 'below') {
        // Scrolled to, it is in view, still over nothing; a larger window takes it back into a strip.
        await tab.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        assert.deepEqual(await notePlace(tab), { place, overlaps: false, whole: true, inView: true });
        await tab.page.setViewportSize({ width: 1280, height: 800 });
        await tab.waitFor(() => document.getElementById('form-note').dataset.place === 'bottom');
        assert.deepEqual(await tab.evaluate(() => ({ below: document.documentElement.classList.contains('note-below'), scrolled: window.scrollY })),
          { below: false, scrolled: 0 });
        assert.deepEqual(await notePlace(tab), { place: 'bottom', overlaps: false, whole: true, inView: true });
      }
    } finally {
      await tab.close();
    }
  }
});
