// The four pages in headless Chromium: what a person who opens them sees and does. (Served
// without the isolation headers, or from disk: static_host.test.mjs.)
// Run: node --test tests/web/ (after the browser build: bash scripts/web.sh --build-only).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser, openPage, canvasColours, waitForTitle } from './harness.mjs';

const configurations = {
  A: { width: 1160, height: 660 },
  B: { width: 1160, height: 660 },
  C: { width: 1366, height: 768 },
  D: { width: 1160, height: 660 },
};
const magenta = [255, 0, 255, 255];
const black = [0, 0, 0, 255];
const selected = [22, 36, 46, 255];  // shown opaque, whatever the draw target's alpha

let server;
let chromium;
let browser;
before(async () => {
  server = await startServer();
  chromium = await startBrowser();
  browser = chromium.browser;
});
after(async () => {
  await chromium?.stop();
  server?.stop();
});

// For each of the next `frames` animation frames: the rows of the black disc around column
// `x` above row `below` whose run through `x` is at least `minRun` wide (null when none is).
function trackDisc(page, { x, below, minRun, frames }) {
  return page.evaluate(({ x, below, minRun, frames }) => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d');
    const seen = [];
    const look = () => {
      const data = context.getImageData(0, 0, canvas.width, below).data;
      const isBlack = (px, py) => {
        const i = (py * canvas.width + px) * 4;
        return data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0;
      };
      let rows = 0, sum = 0, widest = 0, top = -1;
      for (let y = 0; y < below; ++y) {
        if (!isBlack(x, y)) continue;
        let left = x, right = x;
        while (left > 0 && isBlack(left - 1, y)) --left;
        while (right < canvas.width - 1 && isBlack(right + 1, y)) ++right;
        const run = right - left + 1;
        if (run < minRun) continue;
        if (top < 0) top = y;
        rows += 1; sum += y; widest = Math.max(widest, run);
      }
      seen.push(rows === 0 ? null : { centreY: sum / rows, top, rows, widest });
      if (seen.length < frames) requestAnimationFrame(look); else resolve(seen);
    };
    requestAnimationFrame(look);
  }), { x, below, minRun, frames });
}

for (const [name, size] of Object.entries(configurations)) {
  test(`configuration ${name}: isolated page, black discs on magenta, the frame counter in the title`, async () => {
    const { page, context, problems } = await openPage(browser, `${server.url}balls-${name}.html`);
    try {
      assert.equal(await page.evaluate(() => crossOriginIsolated), true);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      assert.match(await waitForTitle(page), /^Zuvoz! - FPS: \d+$/);

      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { width: c.width, height: c.height, rendering: getComputedStyle(c).imageRendering };
      });
      assert.deepEqual(canvas, { width: size.width, height: size.height, rendering: 'pixelated' });

      const counts = await canvasColours(page);
      const total = size.width * size.height;
      const magentaCount = counts[magenta.join(',')] ?? 0;
      const blackCount = counts[black.join(',')] ?? 0;
      // Nothing but the two colours, both opaque; the field covers part of the image.
      assert.equal(magentaCount + blackCount, total, `other colours: ${JSON.stringify(counts)}`);
      assert.ok(blackCount > total / 50, `only ${blackCount} black pixels`);
      assert.ok(magentaCount > total / 3, `only ${magentaCount} magenta pixels`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
}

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
    const { page, context } = await openPage(browser, `${server.url}balls-${name}.html`, { viewport, deviceScaleFactor: scale });
    try {
      const box = await page.locator('#canvas').boundingBox();
      for (const key of Object.keys(expect)) {
        assert.ok(Math.abs(box[key] - expect[key]) <= 1, `${JSON.stringify({ viewport, scale })}: ${key} ${box[key]}, expected ${expect[key]}`);
      }
    } finally {
      await context.close();
    }
  }
  const { page, context } = await openPage(browser, `${server.url}balls-B.html`);
  try {
    await page.setViewportSize({ width: 2400, height: 1400 });
    await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().width > 2000);
    const box = await page.locator('#canvas').boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [40, 40, 2320, 1320]);
  } finally {
    await context.close();
  }
});

// Configuration B, the fastest, for what a person does with keys and mouse.
const spawn = { x: 580, y: 330 };
const heavyRadius = 42;

async function settledPage(options) {
  const opened = await openPage(browser, `${server.url}balls-B.html`, options);
  // The field falls into a pile within seconds; until it rests, its balls jostle a new heavy ball.
  await waitForTitle(opened.page);
  await opened.page.waitForTimeout(3000);
  return opened;
}

async function tap(page, key) {
  await page.keyboard.down(key);
  await page.waitForTimeout(100);  // a person's tap: longer than a frame
  await page.keyboard.up(key);
}

test('X drops the heavy ball: a radius-42 disc falls from the spawn point', async () => {
  const { page, context } = await settledPage();
  try {
    const tracking = trackDisc(page, { x: spawn.x, below: spawn.y + 100, minRun: 60, frames: 30 });
    await tap(page, 'x');
    const seen = (await tracking).filter((s) => s !== null);
    assert.ok(seen.length >= 2, `the disc was seen in ${seen.length} frames`);
    const first = seen[0];
    // Where it appears: at the spawn point, give or take what the last of the small balls in the
    // air, or a frame's fall, move it.
    assert.ok(Math.abs(first.centreY - spawn.y) < 25, `first seen at y ${first.centreY}`);
    // 2 * 42 + 1 pixels across, drawn whole while it is above the pile.
    assert.ok(Math.abs(first.widest - (2 * heavyRadius + 1)) <= 2, `widest row ${first.widest} pixels`);
    assert.ok(seen.at(-1).centreY > first.centreY + 5, `it did not fall: ${JSON.stringify(seen)}`);
  } finally {
    await context.close();
  }
});

test('holding SPACE slows the motion: the falling heavy ball moves fewer pixels per frame', async () => {
  const { page, context } = await settledPage();
  try {
    // The heavy ball falls and gathers speed; then SPACE is held while it still falls.
    const track = (frames) => trackDisc(page, { x: spawn.x, below: spawn.y + 140, minRun: 60, frames });
    const freeTrack = track(30);
    await tap(page, 'x');
    const free = (await freeTrack).filter((s) => s !== null);
    await page.keyboard.down('Space');
    const held = (await track(16)).filter((s) => s !== null);
    await page.keyboard.up('Space');
    assert.ok(free.length >= 12 && held.length >= 14, `seen in ${free.length} and ${held.length} frames`);
    const perFrame = (part) => (part.at(-1).centreY - part[0].centreY) / (part.length - 1);
    const freeSpeed = perFrame(free.slice(-8));
    // The first frames after the key went down still ran at the old pace (it is read once a frame).
    const heldSpeed = perFrame(held.slice(3));
    assert.ok(freeSpeed > 0.5 && heldSpeed < freeSpeed / 2,
      `${freeSpeed} px a frame falling freely, ${heldSpeed} with SPACE held: ${JSON.stringify([free, held])}`);
    // Page scrolling is not SPACE's: the page stays where it was.
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  } finally {
    await context.close();
  }
});

test('a held left press on a ball shows it in the selected colour; the right button opens no menu', async () => {
  const { page, context } = await settledPage();
  try {
    // The centre of a ball of radius 4 or more in the pile, in image pixels.
    const ball = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const isBlack = (x, y) => data[(y * canvas.width + x) * 4] === 0 && data[(y * canvas.width + x) * 4 + 2] === 0;
      for (let y = canvas.height - 20; y > canvas.height / 2; y -= 3) {
        for (let x = 20; x < canvas.width - 20; x += 3) {
          let ok = true;
          for (let d = -4; d <= 4 && ok; ++d) ok = isBlack(x + d, y) && isBlack(x, y + d);
          if (ok) return { x, y };
        }
      }
      return null;
    });
    assert.ok(ball, 'no ball of radius 4 found in the pile');
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(box.x + ball.x + 0.5, box.y + ball.y + 0.5);
    await page.mouse.down();
    await page.waitForTimeout(300);
    const counts = await canvasColours(page);
    await page.mouse.up();
    assert.ok((counts[selected.join(',')] ?? 0) > 20, `selected colour: ${counts[selected.join(',')] ?? 0} pixels`);

    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
  } finally {
    await context.close();
  }
});

test('ESC ends the run and the page says so, even tapped between two frames', async () => {
  const { page, context } = await settledPage();
  try {
    // Down and up within a millisecond or two: no frame sees the key down, the next sees the tap.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.state !== 'running', null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
    assert.match(await page.locator('#message').innerText(), /The program has ended/);
  } finally {
    await context.close();
  }
});

test('a worker that cannot be started ends the run with the reason on the page', async () => {
  // A pool of one worker: the sub-step's second start finds it empty and fails at once.
  const { page, context } = await openPage(browser, `${server.url}balls-B.html?workers=1`);
  try {
    await page.waitForFunction(() => document.body.dataset.state !== 'running', null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'failed');
    assert.match(await page.locator('#message').innerText(), /cannot start a worker thread/);
  } finally {
    await context.close();
  }
});

test('without WebAssembly threads the page runs its one-thread form and says so', async () => {
  const { page, context, problems } = await openPage(browser, `${server.url}balls-A.html`, {
    initScript: () => {
      const Memory = WebAssembly.Memory;
      WebAssembly.Memory = function (descriptor) {
        if (descriptor && descriptor.shared) throw new TypeError('no shared memory here');
        return new Memory(descriptor);
      };
    },
  });
  try {
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    assert.equal(await page.evaluate(() => document.body.dataset.form), 'one-thread');
    assert.match(await page.locator('#form-note').innerText(), /^One thread: this browser has no WebAssembly threads/);
    assert.match(await waitForTitle(page), /^Zuvoz! - FPS: \d+$/);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the index page shows the controls and opens each configuration', async () => {
  const { page, context } = await openPage(browser, server.url).catch(async () => {
    throw new Error('the index page did not load');
  });
  try {
    const text = await page.locator('body').innerText();
    for (const control of ['X', 'SPACE', 'ESC', 'left button', 'right button']) assert.ok(text.includes(control), control);
    for (const name of Object.keys(configurations)) {
      assert.equal(await page.locator(`a[href="balls-${name}.html"]`).count(), 1);
    }
    await page.click('a[href="balls-D.html"]');
    await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 30000 });
    assert.match(page.url(), /\/balls-D\.html$/);
  } finally {
    await context.close();
  }
});

test('the benchmark mode runs its pre-run, then reports the time of the timed frames', async () => {
  const { page, context } = await openPage(browser, `${server.url}balls-B.html?prerun=20&timed=5`);
  try {
    await page.waitForFunction(() => window.benchmarkResult !== undefined, null, { timeout: 30000 });
    const result = await page.evaluate(() => window.benchmarkResult);
    assert.equal(result.frames, 5);
    assert.ok(result.msPerFrame > 0 && result.msPerFrame < 10000, `${result.msPerFrame} ms a frame`);
  } finally {
    await context.close();
  }
});
