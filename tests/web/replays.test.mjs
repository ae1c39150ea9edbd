// Replays and clips on the pages, in headless Chromium and Firefox: a session driven by trusted
// input (drags with both buttons, X several times, SPACE held, a touch) at the page's own frame
// times is saved with "Save replay"; the native balls-sim, the WebAssembly balls-sim and the
// page's own player all end that replay with the world hash the page showed when it was saved. A
// script written by hand plays in the page to balls-sim's hash; ESC in the player ends the replay,
// not the page; scripts the tool would refuse, and replays of another configuration, are refused
// with the tool's message. A clip is a video of the length the page showed that the browser
// decodes.
//
// The default tier runs the round trip in one configuration per browser (B in Chromium, A in
// Firefox); BALLS_WEB_LONG=1 (npm run test:long) runs all four in both.
// Run: node --test tests/web/replays.test.mjs (after the native balls-sim and the browser build).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer, startBrowser, keys, repository, siteFolder, readConfigurations } from './harness.mjs';

const nativeSim = process.env.BALLS_NATIVE_SIM ?? path.join(repository, 'build/release/tools/balls_sim/balls-sim');
const webSim = path.join(siteFolder, 'balls-sim.js');
const exampleScript = path.join(repository, 'tools/balls_sim/examples/grab-pull-flick.script');
const long = process.env.BALLS_WEB_LONG === '1';
const everyPage = Object.keys(readConfigurations());
const roundTrips = long ? { chromium: everyPage, firefox: everyPage } : { chromium: ['B'], firefox: ['A'] };

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-replays-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));

let server;
before(async () => { server = await startServer(); });
after(() => server?.stop());

// balls-sim's summary of a run of `script` (a file), native or WebAssembly.
function ballsSim(which, configuration, script, extra = []) {
  const [command, prefix] = which === 'native' ? [nativeSim, []] : [process.execPath, [webSim]];
  const result = spawnSync(command, [...prefix, '--config', configuration, '--script', script, ...extra],
    { cwd: folder, encoding: 'utf8', timeout: 900000 });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, `${which} balls-sim: ${result.stderr}`);
  const line = (name) => new RegExp(`^${name}: (.*)$`, 'm').exec(result.stdout)?.[1];
  return { hash: line('world hash'), frames: Number(line('frames run')), replay: line('replay world hash') };
}

const bar = () => document.getElementById('replay-bar');

// The page's frames from now on: `count` more pictures shown.
async function waitPictures(tab, count) {
  const target = await tab.evaluate((n) => window.ballsProgram.framesShown + n, count);
  await tab.waitFor((t) => window.ballsProgram.framesShown >= t, target);
}

// Clicks the bar's control of that accessible name with the pointer, as a person does: the
// pointer goes to the window's top edge, the bar shows, the pointer goes to the control.
async function clickControl(tab, name) {
  await tab.mouseMove(300, 2);
  await tab.waitFor(() => document.getElementById('replay-bar').classList.contains('shown') &&
    document.getElementById('replay-bar').getBoundingClientRect().top >= 0);
  const box = await tab.evaluate((wanted) => {
    const matches = [...document.querySelectorAll('[data-page-control] button')]
      .filter((button) => !button.hidden && button.textContent.trim() === wanted);
    if (matches.length !== 1) return { count: matches.length };
    const r = matches[0].getBoundingClientRect();
    return { count: 1, x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, name);
  assert.equal(box.count, 1, `one control named "${name}"`);
  if (tab.page.getByRole) {
    // Chromium: the accessibility tree names it so too.
    assert.equal(await tab.page.getByRole('button', { name, exact: true }).count(), 1);
  }
  await tab.mouseMove(box.x, box.y);
  await tab.mouseDown();
  await tab.mouseUp();
}

// Every file the page offers from now on, as {name, text or bytes}.
async function catchDownloads(tab) {
  await tab.evaluate(() => {
    window.ballsDownloads = [];
    document.addEventListener('balls-download', (event) => {
      const { name, blob } = event.detail;
      const entry = { name, type: blob.type, size: blob.size, ready: false };
      window.ballsDownloads.push(entry);
      if (name.endsWith('.script')) blob.text().then((text) => { entry.text = text; entry.ready = true; });
      else { entry.url = URL.createObjectURL(blob); entry.ready = true; }
    });
  });
}
async function nextDownload(tab, index) {
  await tab.waitFor((i) => window.ballsDownloads.length > i && window.ballsDownloads[i].ready, index);
  return tab.evaluate((i) => window.ballsDownloads[i], index);
}

// Opens a script in the page: through the file picker in Chromium, by dropping the file on the
// page in Firefox (BiDi sets no files), so that both ways are tried.
async function openScript(tab, name, text) {
  if (tab.page.waitForEvent) {
    const [chooser] = await Promise.all([tab.page.waitForEvent('filechooser'), clickControl(tab, 'Open replay')]);
    await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  } else {
    await tab.evaluate(({ name, text }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], name, { type: 'text/plain' }));
      const target = document.getElementById('canvas');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }
    }, { name, text });
  }
}

async function waitReplayEnd(tab) {
  await tab.waitFor(() => {
    const b = document.getElementById('replay-bar');
    return b.dataset.mode === 'replay' && b.dataset.finished === 'true';
  });
  return tab.evaluate(() => ({ ...document.getElementById('replay-bar').dataset,
    text: document.getElementById('replay-status').textContent }));
}

// A person's session: drags with both buttons, X several times (one a tap between two frames),
// SPACE held, a finger on the screen; the page's own frame times throughout.
async function playSession(tab, configuration) {
  const box = await tab.canvasBox();
  const at = (x, y) => [box.x + x * box.width, box.y + y * box.height];
  await waitPictures(tab, 40);
  await tab.mouseMove(...at(0.5, 0.85));
  await tab.mouseDown();
  for (let step = 1; step <= 8; ++step) {
    await tab.mouseMove(...at(0.5 - 0.03 * step, 0.85 - 0.05 * step));
    await waitPictures(tab, 2);
  }
  await tab.mouseUp();
  for (let i = 0; i < 3; ++i) {
    await tab.keyDown(keys.x);
    await waitPictures(tab, 3);
    await tab.keyUp(keys.x);
    await waitPictures(tab, 10);
  }
  await tab.keyDown(keys.x);
  await tab.keyUp(keys.x);
  await tab.keyDown(keys.space);
  await waitPictures(tab, 25);
  await tab.keyUp(keys.space);
  await tab.mouseMove(...at(0.3, 0.8));
  await tab.page.mouse.down({ button: 'right' });
  await waitPictures(tab, 5);
  await tab.mouseMove(...at(0.7, 0.2));
  await waitPictures(tab, 3);
  await tab.page.mouse.up({ button: 'right' });
  await waitPictures(tab, 5);
  await tab.touch('start', ...at(0.6, 0.9));
  await waitPictures(tab, 4);
  await tab.touch('move', ...at(0.6, 0.5));
  await waitPictures(tab, 6);
  await tab.touch('end');
  await waitPictures(tab, 20);
  assert.equal(await tab.evaluate(() => document.body.dataset.state), 'running', `page ${configuration}`);
}

for (const [browserName, pages] of Object.entries(roundTrips)) {
  test(`${browserName}: a session saved, then replayed by balls-sim natively, in WebAssembly and in the page, ends with the hash the page showed (${pages.join(', ')})`, async () => {
    const browser = await startBrowser(browserName);
    try {
      for (const configuration of pages) {
        const tab = await browser.open(`${server.url}balls-${configuration}.html`, { hasTouch: true });
        try {
          await catchDownloads(tab);
          await playSession(tab, configuration);
          await clickControl(tab, 'Save replay');
          const saved = await nextDownload(tab, 0);
          assert.match(saved.name, new RegExp(`^balls-${configuration}-replay-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.script$`));
          const header = /^# balls replay: configuration (.), (\d+) frames, world hash ([0-9a-f]{16})\n/.exec(saved.text);
          assert.ok(header, saved.text.slice(0, 200));
          assert.equal(header[1], configuration);
          const frames = Number(header[2]);
          const shown = await tab.evaluate(() => ({ hash: document.getElementById('replay-bar').dataset.savedHash,
            note: document.getElementById('replay-note').textContent }));
          assert.equal(shown.hash, header[3]);
          assert.ok(shown.note.includes(header[3]), shown.note);
          // Every kind of input reached the recording.
          for (const event of ['press left', 'release left', 'press right', 'release right', 'press x', 'release x',
            'press space', 'release space']) {
            assert.ok(saved.text.includes(event), `${configuration}: no '${event}' in the replay`);
          }
          const file = path.join(folder, `${browserName}-${saved.name}`);
          fs.writeFileSync(file, saved.text);

          const native = ballsSim('native', configuration, file);
          const web = ballsSim('web', configuration, file);
          const played = await (async () => {
            await openScript(tab, saved.name, saved.text);
            return waitReplayEnd(tab);
          })();
          console.log(`# ${browserName} ${configuration}: ${frames} frames; page ${header[3]}, native ${native.hash}, ` +
            `WebAssembly ${web.hash}, the page's replay ${played.worldHash}`);
          assert.equal(native.frames, frames);
          assert.equal(native.hash, header[3], `${configuration}: native balls-sim`);
          assert.equal(native.replay, `${header[3]} after ${frames} frames, the same`);
          assert.equal(web.hash, header[3], `${configuration}: WebAssembly balls-sim`);
          assert.equal(played.worldHash, header[3], `${configuration}: the page's own replay`);
          assert.equal(played.frame, String(frames));
          assert.equal(played.verdict, 'same');
          assert.match(played.text, /the same world as when it was saved/);

          // Back to live play: the live world goes on where it was, and the replay was not recorded.
          await clickControl(tab, 'Back to live play');
          await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'live');
          const liveFrame = await tab.evaluate(() => Number(document.getElementById('replay-bar').dataset.frame));
          await waitPictures(tab, 10);
          await tab.waitFor((f) => Number(document.getElementById('replay-bar').dataset.frame) > f + 5, liveFrame);
          assert.deepEqual(tab.problems, []);
        } finally {
          await tab.close();
        }
      }
    } finally {
      await browser.stop();
    }
  });
}

for (const browserName of ['chromium', 'firefox']) {
  test(`${browserName}: a script written by hand plays in the page to balls-sim's hash; ESC ends a replay, not the page; refused scripts say why`, async () => {
    const browser = await startBrowser(browserName);
    try {
      const tab = await browser.open(`${server.url}balls-B.html`);
      try {
        await waitPictures(tab, 5);
        const example = fs.readFileSync(exampleScript, 'utf8');
        const native = ballsSim('native', 'B', exampleScript, ['--frames', '300']);
        await openScript(tab, 'grab-pull-flick.script', example);
        const played = await waitReplayEnd(tab);
        // No header: it runs to its last event's frame, 299, whose ESC ends it.
        assert.equal(played.frame, '300');
        assert.equal(played.worldHash, native.hash);
        assert.equal(played.verdict, 'no-header');
        await clickControl(tab, 'Back to live play');
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'live');

        // ESC while a replay plays: back to live play, the page runs on.
        await openScript(tab, 'grab-pull-flick.script', example);
        await tab.waitFor(() => Number(document.getElementById('replay-bar').dataset.frame) >= 20 &&
          document.getElementById('replay-bar').dataset.mode === 'replay');
        await tab.evaluate(() => document.getElementById('canvas').focus());
        await tab.keyDown(keys.escape);
        await tab.keyUp(keys.escape);
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'live');
        await waitPictures(tab, 10);
        assert.equal(await tab.evaluate(() => document.body.dataset.state), 'running');

        // Refusals: the tool's own message and line, and a replay of another configuration.
        const refusal = async (name, text) => {
          await openScript(tab, name, text);
          await tab.waitFor(() => document.getElementById('replay-bar').dataset.note === 'problem');
          const said = await tab.text('#replay-note');
          await tab.evaluate(() => { document.getElementById('replay-note').textContent = ''; document.getElementById('replay-bar').dataset.note = ''; });
          return said;
        };
        assert.equal(await refusal('wrong.script', '0 press x\n1 press x\n'),
          "'wrong.script':2: press of 'x', which is already down (pressed on line 1)");
        const other = await refusal('balls-C-replay.script',
          '# balls replay: configuration C, 10 frames, world hash 0123456789abcdef\n0 press x\n');
        assert.match(other, /^'balls-C-replay\.script' is a replay of configuration C, and this page runs configuration B/);
        assert.equal(await tab.evaluate(() => document.getElementById('replay-bar').dataset.mode), 'live');

        // A replay whose header names another hash than the page reaches: said plainly.
        await openScript(tab, 'changed.script',
          '# balls replay: configuration B, 5 frames, world hash 0000000000000000\n0 press x\n0 release x\n');
        const changed = await waitReplayEnd(tab);
        assert.equal(changed.frame, '5');
        assert.equal(changed.verdict, 'different');
        assert.match(changed.text, /header names 0000000000000000: NOT the same world as when it was saved/);
        await clickControl(tab, 'Back to live play');
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'live');

        // A replay near the longest a recording gets (61 MB, 2.9 million frames) opens as a short
        // one does (it once took the page's stack, then its memory).
        await tab.evaluate(() => {
          const lines = [];
          for (let frame = 0; frame < 2900000; ++frame) lines.push(`${frame} elapsed ${frame % 2 ? '0.017' : '0.016'}`);
          const transfer = new DataTransfer();
          transfer.items.add(new File([lines.join('\n') + '\n'], 'long.script', { type: 'text/plain' }));
          document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        });
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'replay' &&
          Number(document.getElementById('replay-bar').dataset.frame) >= 3);
        assert.match(await tab.text('#replay-status'), /^Replay of long\.script: frame \d+ of 2900000,/);
        await clickControl(tab, 'Back to live play');
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.mode === 'live');

        // ESC in live play ends the run; saving still works, and the replay ends with that ESC.
        await catchDownloads(tab);
        await tab.evaluate(() => document.getElementById('canvas').focus());
        await tab.keyDown(keys.escape);
        await tab.keyUp(keys.escape);
        await tab.waitFor(() => document.body.dataset.state === 'ended');
        await clickControl(tab, 'Save replay');
        const saved = await nextDownload(tab, 0);
        const header = /^# balls replay: configuration B, (\d+) frames, world hash ([0-9a-f]{16})\n/.exec(saved.text);
        assert.ok(header, saved.text.slice(0, 200));
        // The last frame read ESC, tapped between two frames or pressed in it.
        assert.match(saved.text, new RegExp(`\n${Number(header[1]) - 1} press escape\n(${Number(header[1]) - 1} release escape\n)?$`));
        const file = path.join(folder, `${browserName}-ended.script`);
        fs.writeFileSync(file, saved.text);
        const replayed = ballsSim('native', 'B', file);
        assert.equal(replayed.frames, Number(header[1]));
        assert.equal(replayed.hash, header[2]);
        assert.equal(await tab.evaluate(() => document.getElementById('open-replay').disabled), true);
        assert.deepEqual(tab.problems, []);
      } finally {
        await tab.close();
      }
    } finally {
      await browser.stop();
    }
  });

  test(`${browserName}: "Record clip" makes a video of the length it showed, which the browser plays`, async () => {
    const browser = await startBrowser(browserName);
    try {
      const tab = await browser.open(`${server.url}balls-B.html`);
      try {
        await catchDownloads(tab);
        await waitPictures(tab, 5);
        await clickControl(tab, 'Record clip');
        await tab.waitFor(() => document.getElementById('replay-bar').dataset.clip === 'recording');
        await waitPictures(tab, 90);
        await tab.waitFor(() => /\u25CF 0:0[2-9]/.test(document.getElementById('clip-length').textContent));
        await clickControl(tab, 'Stop clip');
        const clip = await nextDownload(tab, 0);
        assert.match(clip.name, /^balls-B-clip-\d{4}-\d\d-\d\d-\d{6}\.(webm|mp4)$/);
        assert.ok(clip.size > 1000, `a clip of ${clip.size} bytes`);
        const stated = Number(await tab.evaluate(() => document.getElementById('replay-bar').dataset.clipSeconds));
        assert.ok(stated >= 2, `a clip of ${stated} s`);
        // Decoded by the browser: its duration, once the end is found (a recorder's WebM names none).
        const decoded = await tab.evaluate((url) => new Promise((resolve, reject) => {
          const video = document.createElement('video');
          video.muted = true;
          video.preload = 'auto';
          video.onerror = () => reject(new Error(`the clip does not decode: ${video.error && video.error.message}`));
          const done = () => { if (Number.isFinite(video.duration) && video.duration > 0) resolve({ duration: video.duration, width: video.videoWidth, height: video.videoHeight }); };
          video.onloadedmetadata = () => {
            if (Number.isFinite(video.duration)) done();
            else { video.ondurationchange = done; video.currentTime = 1e6; }
          };
          video.src = url;
        }), clip.url);
        console.log(`# ${browserName}: ${clip.name}, ${clip.type}, ${clip.size} bytes, shown ${stated} s, decoded ${decoded.duration} s`);
        assert.equal(decoded.width, 1160);
        assert.equal(decoded.height, 660);
        assert.ok(Math.abs(decoded.duration - stated) < 0.6, `decoded ${decoded.duration} s, shown ${stated} s`);
        assert.deepEqual(tab.problems, []);
      } finally {
        await tab.close();
      }
    } finally {
      await browser.stop();
    }
  });
}
