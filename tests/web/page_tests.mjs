// What a person who opens the pages sees and does, the same in every browser the tests drive:
// pages.test.mjs runs these in Chromium (with checks of its own), firefox.test.mjs in Firefox.
//
// Nothing here races the clock. The program runs in a worker of the page and hands the page each
// frame's picture (ballsProgram.onPicture), so the page counts frames and looks at every one of
// them; a page that follows motion asks for frames of one fixed elapsed time (?elapsed=S, sent
// again before the next frame when ballsProgram.frameElapsed changes), so that what a frame moves
// does not depend on the machine's pace; and every wait is for what the page shows, bounded only
// by the harness's generous patience.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser, keys, patience, canvasColours, readConfigurations } from './harness.mjs';

// The pages of the build, by name, with their screen images' sizes.
export const configurations = Object.fromEntries(
  Object.values(readConfigurations()).map((c) => [c.name, { width: c.screenWidth, height: c.screenHeight }]));
export const magenta = [255, 0, 255, 255];
export const black = [0, 0, 0, 255];
export const selected = [22, 36, 46, 255];  // shown opaque, whatever the draw target's alpha

// Configuration B, the fastest, for what a person does with keys and mouse: its spawn point (the
// centre of its 1160 x 660 image) and the heavy ball's radius.
export const spawn = { x: 580, y: 330 };
export const heavyRadius = 42;

// Frames of 0.1 s (the longest the frame clock hands on) bring B's starting field to rest: after
// 80 of them no ball is left within 100 pixels of the spawn point, after 150 the pile's top lies
// below y 590 and its fastest ball moves less than 2 pixels a frame (balls-sim --config B
// --elapsed 0.1 --dump). Then frames of 1/60 s, in which a ball of the pile moves a third of a
// pixel at most and the heavy ball falls 0.0023 n^2 pixels in n frames (gravity 11500, time scale
// 0.12, so 1/2 * 11500 * (0.12 / 60)^2 = 0.023 pixels times n^2), a fifth of that speed while
// SPACE is held: slow enough to follow it frame by frame.
const settlingElapsed = 0.1;
const settlingFrames = 150;
export const followingElapsed = 1 / 60;

export async function waitForTitle(tab) {
  await tab.waitFor(() => /^Zuvoz! - FPS: \d+$/.test(document.title));
  return tab.title();
}

// Frames the program runs from now on, counted by the page as their pictures are drawn.
export async function waitFrames(tab, frames) {
  await tab.evaluate((frames) => new Promise((resolve) => {
    const until = ballsProgram.framesShown + frames;
    const count = () => { if (ballsProgram.framesShown >= until) { resolve(); return true; } return false; };
    if (!count()) ballsProgram.onPicture(count);
  }), frames);
}

// Page B, running, its pile at rest, now in frames of 1/60 s.
export async function settledPage(browser, server, options) {
  const tab = await browser.open(`${server.url}balls-B.html?elapsed=${settlingElapsed}`, options);
  await waitForTitle(tab);
  await waitFrames(tab, settlingFrames);
  await tab.evaluate((elapsed) => { ballsProgram.frameElapsed = elapsed; }, followingElapsed);
  return tab;
}

// From now on, at every frame: the rows of the black disc around column `x` above row `below`
// whose run through `x` is at least `minRun` wide (null when none is), and every key event with
// the number of frames seen before it. stopTrack ends it and gives {seen, keys}.
export function startTrack(tab, { x, below, minRun }) {
  return tab.evaluate(({ x, below, minRun }) => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d');
    const track = { seen: [], keys: [], running: true };
    window.ballsTrack = track;
    for (const type of ['keydown', 'keyup']) {
      window.addEventListener(type, (e) => {
        if (track.running) track.keys.push({ type, key: e.key, code: e.code, trusted: e.isTrusted, frame: track.seen.length });
      }, true);
    }
    const look = () => {
      if (!track.running) return true;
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
      track.seen.push(rows === 0 ? null : { centreY: sum / rows, top, rows, widest });
      return false;
    };
    ballsProgram.onPicture(look);
  }, { x, below, minRun });
}

export function stopTrack(tab) {
  return tab.evaluate(() => {
    window.ballsTrack.running = false;
    return { seen: window.ballsTrack.seen, keys: window.ballsTrack.keys };
  });
}

// The frame at which the page heard the key event of `type` ('keydown' or 'keyup') of the key at
// `code` (the first of them); it was trusted, as a person's key is.
export function frameOfKey(track, type, code) {
  const event = track.keys.find((k) => k.type === type && k.code === code);
  assert.ok(event, `no ${type} of ${code} reached the page: ${JSON.stringify(track.keys)}`);
  assert.ok(event.trusted, `the ${type} of ${code} was not trusted`);
  return event.frame;
}

// Until the track has seen `frames` frames after the page heard that key event.
export function waitFramesAfterKey(tab, type, code, frames) {
  return tab.waitFor(({ type, code, frames }) => {
    const event = window.ballsTrack.keys.find((k) => k.type === type && k.code === code);
    return event !== undefined && window.ballsTrack.seen.length >= event.frame + frames;
  }, { type, code, frames });
}

// A key down, then up again once the page has counted a frame or two: a person's tap.
export async function tap(tab, key) {
  await tab.keyDown(key);
  await waitFrames(tab, 2);
  await tab.keyUp(key);
}

// The centre of a ball of radius 4 or more in the pile, in image pixels.
export function ballInPile(tab) {
  return tab.evaluate(() => {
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
}

// Pixels of the selected colour on the canvas and their mean place.
export function selectedPixels(tab) {
  return tab.evaluate((colour) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0, sumX = 0, sumY = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === colour[0] && data[i + 1] === colour[1] && data[i + 2] === colour[2]) {
        count += 1; sumX += (i / 4) % canvas.width; sumY += Math.floor(i / 4 / canvas.width);
      }
    }
    return { count, x: sumX / Math.max(count, 1), y: sumY / Math.max(count, 1) };
  }, selected);
}

// Until `done(value)` holds for what `probe()` gives, asked once a frame; the last value.
export async function waitUntil(tab, probe, done, what) {
  const deadline = Date.now() + patience;
  for (;;) {
    const value = await probe();
    if (done(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${patience / 1000} s (last seen: ${JSON.stringify(value)})`);
    await waitFrames(tab, 1);
  }
}

// Until a ball shows in the selected colour (`present`), or none does.
export function waitForSelected(tab, present) {
  return waitUntil(tab, () => selectedPixels(tab), (p) => (present ? p.count > 20 : p.count === 0),
    present ? 'a ball in the selected colour' : 'no ball in the selected colour');
}

// Registers the tests every browser runs; resolves `environment` to {server, browser} for the
// tests a browser adds of its own.
export function pageTests(browserName) {
  const environment = {};
  before(async () => {
    environment.server = await startServer();
    environment.browser = await startBrowser(browserName);
  });
  after(async () => {
    await environment.browser?.stop();
    environment.server?.stop();
  });

  for (const [name, size] of Object.entries(configurations)) {
    test(`configuration ${name}: isolated page, black discs on magenta, the frame counter in the title`, async () => {
      const tab = await environment.browser.open(`${environment.server.url}balls-${name}.html`);
      try {
        assert.equal(await tab.evaluate(() => crossOriginIsolated), true);
        assert.equal(await tab.evaluate(() => document.body.dataset.state), 'running');
        assert.match(await waitForTitle(tab), /^Zuvoz! - FPS: \d+$/);

        const canvas = await tab.evaluate(() => {
          const c = document.getElementById('canvas');
          return { width: c.width, height: c.height, rendering: getComputedStyle(c).imageRendering };
        });
        assert.deepEqual(canvas, { width: size.width, height: size.height, rendering: 'pixelated' });

        const counts = await canvasColours(tab);
        const total = size.width * size.height;
        const magentaCount = counts[magenta.join(',')] ?? 0;
        const blackCount = counts[black.join(',')] ?? 0;
        // Nothing but the two colours, both opaque; the field covers part of the image.
        assert.equal(magentaCount + blackCount, total, `other colours: ${JSON.stringify(counts)}`);
        assert.ok(blackCount > total / 50, `only ${blackCount} black pixels`);
        assert.ok(magentaCount > total / 3, `only ${magentaCount} magenta pixels`);
        assert.deepEqual(tab.problems, []);
        // A normal load shows no error in the console: every file it asks for is there, the
        // pages' icon too.
        assert.deepEqual(tab.consoleErrors, []);
        assert.deepEqual(await tab.evaluate(async () => {
          const icon = document.querySelector('link[rel="icon"]');
          const response = await fetch(icon.href);
          return { status: response.status, type: response.headers.get('Content-Type') };
        }), { status: 200, type: 'image/png' });
      } finally {
        await tab.close();
      }
    });
  }

  test('X drops the heavy ball: a radius-42 disc falls from the spawn point', async () => {
    const tab = await settledPage(environment.browser, environment.server);
    try {
      await startTrack(tab, { x: spawn.x, below: spawn.y + 100, minRun: 60 });
      await tap(tab, keys.x);
      await waitFramesAfterKey(tab, 'keydown', keys.x.code, 40);
      const track = await stopTrack(tab);
      const atPress = frameOfKey(track, 'keydown', keys.x.code);
      // Nothing there before the press: the pile lies far below.
      assert.deepEqual(track.seen.slice(0, atPress).filter((s) => s !== null), []);
      const seen = track.seen.slice(atPress, atPress + 40).filter((s) => s !== null);
      // In 40 frames it falls 0.023 * 40^2 = 37 pixels and stays in the band watched.
      assert.ok(seen.length >= 36, `the disc was seen in ${seen.length} frames`);
      const first = seen[0];
      assert.ok(Math.abs(first.centreY - spawn.y) < 3, `first seen at y ${first.centreY}`);
      // 2 * 42 + 1 pixels across, drawn whole above the pile.
      assert.ok(Math.abs(first.widest - (2 * heavyRadius + 1)) <= 2, `widest row ${first.widest} pixels`);
      assert.ok(seen.at(-1).centreY > first.centreY + 20, `it did not fall: ${JSON.stringify(seen)}`);
    } finally {
      await tab.close();
    }
  });

  test('holding SPACE slows the motion: the falling heavy ball moves fewer pixels per frame', async () => {
    const tab = await settledPage(environment.browser, environment.server);
    try {
      // SPACE held, then X: the heavy ball falls in slow motion; SPACE let go: at the normal pace.
      await startTrack(tab, { x: spawn.x, below: spawn.y + 140, minRun: 60 });
      await tab.keyDown(keys.space);
      await waitFramesAfterKey(tab, 'keydown', keys.space.code, 2);
      await tap(tab, keys.x);
      await waitFramesAfterKey(tab, 'keydown', keys.x.code, 40);
      await tab.keyUp(keys.space);
      await waitFramesAfterKey(tab, 'keyup', keys.space.code, 40);
      const track = await stopTrack(tab);
      const dropped = frameOfKey(track, 'keydown', keys.x.code);
      const letGo = frameOfKey(track, 'keyup', keys.space.code);
      // A key counts from the frame after the page heard it, and the time scale from the frame
      // after that: a few frames of margin on each side.
      const held = track.seen.slice(dropped + 4, letGo).filter((s) => s !== null);
      const free = track.seen.slice(letGo + 4, letGo + 40).filter((s) => s !== null);
      assert.ok(held.length >= 30 && free.length >= 30, `seen in ${held.length} and ${free.length} frames`);
      const perFrame = (part) => (part.at(-1).centreY - part[0].centreY) / (part.length - 1);
      // Held, the ball falls 0.023 / 25 * n^2 pixels: 1.5 pixels in 40 frames. Let go after
      // 40 slow frames, it falls 0.37 pixels a frame at once and 0.046 more each frame: 43
      // pixels in the next 36 frames. The time scale alone makes the held speed a fifth.
      const heldSpeed = perFrame(held);
      const freeSpeed = perFrame(free);
      assert.ok(freeSpeed > 0.6 && heldSpeed < freeSpeed / 5,
        `${freeSpeed} px a frame falling freely, ${heldSpeed} with SPACE held: ${JSON.stringify(track)}`);
      // Page scrolling is not SPACE's: the page stays where it was.
      assert.equal(await tab.evaluate(() => window.scrollY), 0);
    } finally {
      await tab.close();
    }
  });

  test('a held left press on a ball shows it in the selected colour, the release ends it; the right button opens no menu', async () => {
    const tab = await settledPage(environment.browser, environment.server);
    try {
      const ball = await ballInPile(tab);
      assert.ok(ball, 'no ball of radius 4 found in the pile');
      const box = await tab.canvasBox();
      await tab.mouseMove(box.x + ball.x + 0.5, box.y + ball.y + 0.5);
      await tab.mouseDown();
      await waitForSelected(tab, true);
      assert.ok((await selectedPixels(tab)).count > 20);
      await tab.mouseUp();
      await waitForSelected(tab, false);
      assert.equal((await selectedPixels(tab)).count, 0);

      // The right button opens no menu; the canvas has the focus.
      const prevented = await tab.evaluate(() => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.getElementById('canvas').dispatchEvent(event);
        return event.defaultPrevented;
      });
      assert.equal(prevented, true);
      assert.equal(await tab.evaluate(() => document.activeElement.id), 'canvas');
    } finally {
      await tab.close();
    }
  });

  test('a touch acts as the left button: it picks a ball, drags it along and lets it go', async () => {
    const tab = await settledPage(environment.browser, environment.server, { hasTouch: true });
    try {
      const ball = await ballInPile(tab);
      assert.ok(ball, 'no ball of radius 4 found in the pile');
      const box = await tab.canvasBox();
      await tab.touch('start', box.x + ball.x + 0.5, box.y + ball.y + 0.5);
      await waitForSelected(tab, true);
      const picked = await selectedPixels(tab);
      // The finger goes 200 pixels up: the ball is pulled after it, out of the pile.
      await tab.touch('move', box.x + ball.x + 0.5, box.y + ball.y - 200);
      await waitUntil(tab, () => selectedPixels(tab), (p) => p.count > 20 && p.y < picked.y - 40, 'the ball pulled up');
      await tab.touch('end');
      await waitForSelected(tab, false);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.close();
    }
  });

  test('ESC ends the run and the page says so, even tapped between two frames', async () => {
    const tab = await environment.browser.open(`${environment.server.url}balls-B.html`);
    try {
      await waitForTitle(tab);
      // Down and up at once: no frame sees the key down, the next sees the tap.
      await tab.keyDown(keys.escape);
      await tab.keyUp(keys.escape);
      await tab.waitFor(() => document.body.dataset.state !== 'running');
      assert.equal(await tab.evaluate(() => document.body.dataset.state), 'ended');
      assert.match(await tab.text('#message'), /The program has ended/);
    } finally {
      await tab.close();
    }
  });

  return environment;
}
