// How free the page's main thread is while the program runs: for each browser, configuration and
// form, the delay of input events (from the event's timeStamp to its handler on the page), the
// longest tasks on the main thread (Chromium's Long Tasks; Firefox has none, so there the longest
// gap between two animation frames, which any long task widens), and how long a resize waits
// until the canvas is placed again. Every input is trusted (the DevTools protocol in Chromium,
// WebDriver BiDi in Firefox): key presses of a key the program does not read, and mouse moves.
// Firefox stamps an event sent over BiDi when the page's thread dispatches it, so there the delay
// from timeStamp says nothing; both browsers are also timed from outside: from the moment this
// script sends a key (the machine's clock) to the moment the page's handler runs (the same clock,
// performance.timeOrigin + performance.now()), which includes the protocol's own way there.
//   node bench/page_responsiveness.mjs [--site FOLDER] [--browsers chromium,firefox]
//        [--configurations ABCD (default: every page built)] [--forms auto,on,off] [--events N] [--table FILE]
// The pile settles for --settle seconds (default 4) before the measurement.
import fs from 'node:fs';
import { startServer, startBrowser, siteFolder, readConfigurations } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = option('--site', siteFolder);
const browsers = option('--browsers', 'chromium,firefox').split(',');
// Every page the build made (configurations.json beside them) unless --configurations names some.
const configurations = option('--configurations', Object.keys(readConfigurations()).join('')).split('');
const forms = option('--forms', 'auto,on,off').split(',');
const events = Number(option('--events', '40'));
const settleSeconds = Number(option('--settle', '4'));
const tableFile = option('--table', null);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Installed in the page before the inputs: records every input's delay, the long tasks and the
// gaps between animation frames.
function installProbes() {
  const probe = { delays: [], keyHandled: [], longTasks: [], rafGaps: [], running: true };
  window.responsivenessProbe = probe;
  const record = (event) => { if (probe.running) probe.delays.push({ type: event.type, delay: performance.now() - event.timeStamp }); };
  for (const type of ['keydown', 'keyup', 'mousemove', 'mousedown', 'mouseup']) window.addEventListener(type, record, true);
  window.addEventListener('keydown', () => { if (probe.running) probe.keyHandled.push(performance.timeOrigin + performance.now()); }, true);
  if (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes.includes('longtask')) {
    new PerformanceObserver((list) => {
      if (probe.running) for (const entry of list.getEntries()) probe.longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
    probe.longTasksObserved = true;
  }
  let last = null;
  const frame = (now) => {
    if (!probe.running) return;
    if (last !== null) probe.rafGaps.push(now - last);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function summary(values) {
  if (values.length === 0) return { mean: 0, max: 0, count: 0 };
  return { mean: values.reduce((a, b) => a + b, 0) / values.length, max: Math.max(...values), count: values.length };
}

async function measure(browser, server, configuration, form) {
  const query = form === 'auto' ? '' : `?threads=${form}`;
  const tab = await browser.open(`${server.url}balls-${configuration}.html${query}`);
  try {
    await tab.waitFor(() => /^Zuvoz! - FPS: \d+$/.test(document.title));
    await sleep(settleSeconds * 1000);
    const state = await tab.evaluate(() => ({ form: document.body.dataset.form, subSteps: document.body.dataset.subSteps, frames: typeof ballsProgram === 'undefined' ? null : ballsProgram.framesShown }));
    await tab.evaluate(installProbes);
    const box = await tab.canvasBox();
    const keySent = [];
    for (let i = 0; i < events; ++i) {
      keySent.push(performance.timeOrigin + performance.now());
      await tab.keyDown({ key: 'a', code: 'KeyA', keyCode: 65, text: 'a' });
      await sleep(20);
      await tab.keyUp({ key: 'a', code: 'KeyA', keyCode: 65 });
      await tab.mouseMove(box.x + 50 + (i % 10) * 40, box.y + 40 + (i % 7) * 20);
      await sleep(40);
    }
    // A resize: the time until the canvas has its new place.
    let resizeMs = null;
    {
      const placed = () => { const style = document.getElementById('canvas').style; return [style.left, style.top, style.width, style.height].join(); };
      const before = await tab.evaluate((placedSource) => { window.resizeStart = performance.now(); return eval(placedSource)(); }, `(${placed})`);
      if (tab.page.setViewportSize) await tab.page.setViewportSize({ width: 1400, height: 900 });
      else await tab.page.setViewport({ width: 1400, height: 900 });
      await tab.waitFor(({ before, placedSource }) => eval(placedSource)() !== before, { before, placedSource: `(${placed})` });
      resizeMs = await tab.evaluate(() => {
        // The first animation frame after the new place: when the page shows it.
        return new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now() - window.resizeStart)));
      });
    }
    const probe = await tab.evaluate(() => {
      const p = window.responsivenessProbe;
      p.running = false;
      return { delays: p.delays.map((d) => d.delay), keyHandled: p.keyHandled, longTasks: p.longTasks, longTasksObserved: !!p.longTasksObserved, rafGaps: p.rafGaps, frames: typeof ballsProgram === 'undefined' ? null : ballsProgram.framesShown };
    });
    probe.keyDelays = probe.keyHandled.map((handled, i) => handled - keySent[i]);
    return { configuration, form, state, probe, resizeMs, framesDuring: probe.frames - state.frames };
  } finally {
    await tab.close();
  }
}

const server = await startServer({ folder: site });
const rows = [];
try {
  for (const name of browsers) {
    const browser = await startBrowser(name);
    try {
      for (const configuration of configurations) {
        for (const form of forms) {
          const result = await measure(browser, server, configuration, form);
          const delay = summary(result.probe.delays);
          const keyDelay = summary(result.probe.keyDelays);
          const longTasks = summary(result.probe.longTasks);
          const gaps = summary(result.probe.rafGaps);
          const row = {
            browser: name, configuration, query: form === 'auto' ? '(none)' : `threads=${form}`,
            runs: result.state.form === 'threads' ? `threads, ${result.state.subSteps ?? 'workers'}` : 'one-thread build',
            delayMean: delay.mean, delayMax: delay.max, events: delay.count,
            keyDelayMean: keyDelay.mean, keyDelayMax: keyDelay.max, keys: keyDelay.count,
            longTasks: result.probe.longTasksObserved ? longTasks.count : null, longestTask: result.probe.longTasksObserved ? longTasks.max : null,
            rafGapMax: gaps.max, resizeMs: result.resizeMs, frames: result.framesDuring, timeStampNote: null,
          };
          rows.push(row);
          console.log(JSON.stringify(row));
        }
      }
    } finally {
      await browser.stop();
    }
  }
} finally {
  server.stop();
}

const f = (x) => (x === null || x === undefined ? '–' : x.toFixed(1));
const table = [
  '| browser | configuration | query | runs | input delay from timeStamp, mean / max ms | key sent to handled, mean / max ms | long tasks (> 50 ms) | longest task, ms | longest gap between animation frames, ms | resize to new place, ms |',
  '|---|---|---|---|---|---|---|---|---|---|',
  ...rows.map((r) => `| ${r.browser} | ${r.configuration} | ${r.query} | ${r.runs} | ${f(r.delayMean)} / ${f(r.delayMax)} | ${f(r.keyDelayMean)} / ${f(r.keyDelayMax)} | ${r.longTasks ?? '–'} | ${f(r.longestTask)} | ${f(r.rafGapMax)} | ${f(r.resizeMs)} |`),
].join('\n') + '\n';
console.log(table);
if (tableFile) fs.writeFileSync(tableFile, table);
