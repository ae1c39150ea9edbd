// Milliseconds per frame of each configuration in headless Chromium against the native balls-sim,
// on the settled pile, in one run: both first run the same pre-run of frames at 1/60 s each from
// the starting field, then the timed frames are measured. The page does it through its query
// parameters (balls-X.html?prerun=N&timed=M); the native time of the timed frames is the
// difference between a run of N+M frames and one of N frames.
//   node bench/web_vs_native.mjs [--prerun N] [--timed M] [--table FILE]
// (scripts/web-bench.sh builds both and runs this.)
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { repository, startServer, startBrowser, openPage } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const prerun = Number(option('--prerun', '600'));
const timed = Number(option('--timed', '300'));
const tableFile = option('--table', null);
const nativeSim = process.env.BALLS_NATIVE_SIM ?? path.join(repository, 'build/release/tools/balls_sim/balls-sim');

function nativeWholeFrameMs(configuration, frames) {
  const result = spawnSync(nativeSim, ['--config', configuration, '--frames', String(frames)], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`balls-sim failed: ${result.stderr}`);
  const mean = Number(/mean per frame, whole frame: ([\d.]+) ms/.exec(result.stdout)[1]);
  return mean * frames;
}

const rows = [];
const server = await startServer();
const chromium = await startBrowser();
try {
  for (const configuration of ['A', 'B', 'C', 'D']) {
    const native = (nativeWholeFrameMs(configuration, prerun + timed) - nativeWholeFrameMs(configuration, prerun)) / timed;
    const { page, context } = await openPage(chromium.browser, `${server.url}balls-${configuration}.html?prerun=${prerun}&timed=${timed}`);
    let browser;
    try {
      await page.waitForFunction(() => window.benchmarkResult !== undefined, null, { timeout: 0, polling: 500 });
      browser = (await page.evaluate(() => window.benchmarkResult)).msPerFrame;
    } finally {
      await context.close();
    }
    rows.push({ configuration, browser, native, ratio: browser / native });
    console.log(`${configuration}: browser ${browser.toFixed(2)} ms, native ${native.toFixed(2)} ms, ratio ${(browser / native).toFixed(2)}`);
  }
} finally {
  await chromium.stop();
  server.stop();
}

const table = [
  `Settled pile (${prerun} frames of 1/60 s from the starting field), mean of the next ${timed} frames:`,
  '',
  '| configuration | headless Chromium, ms per frame | native balls-sim, ms per frame | browser / native |',
  '|---|---|---|---|',
  ...rows.map((r) => `| ${r.configuration} | ${r.browser.toFixed(1)} | ${r.native.toFixed(1)} | ${r.ratio.toFixed(2)} |`),
  '',
].join('\n');
if (tableFile) fs.writeFileSync(tableFile, table);
console.log('\n' + table);
