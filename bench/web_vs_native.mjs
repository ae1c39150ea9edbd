// Milliseconds per frame of each configuration in headless Chromium against the native balls-sim,
// on the settled pile, in one run: both first run the same pre-run of frames at 1/60 s each from
// the starting field, then the timed frames are measured. The page does it through its query
// parameters (balls-X.html?prerun=N&timed=M; it times each frame's OnUserUpdate, as balls-sim's
// frame time does); the native time of the timed frames is the difference between a run of N+M
// frames and one of N frames. With --thread-starts FOLDER (scripts/web-bench.sh builds it), the
// thread starts of a sub-step are timed alone in both, and each configuration's extra time in the
// browser is split into what its thread starts cost more and the rest (the code itself).
// Each page is timed in each form: the one a user gets (no query, the browser's own count of
// cores: the page chooses), the threads with their six workers a sub-step (?threads=on) and the
// one-thread program (?threads=off); in headless Chromium and, with --browsers, in Firefox.
//   node bench/web_vs_native.mjs [--prerun N] [--timed M] [--table FILE]... [--thread-starts FOLDER]
//        [--browsers chromium,firefox] [--forms user,workers,one-thread] [--configurations ABCD, default: every page built]
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { repository, startServer, startBrowser, openPage, patience, readConfigurations } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const count = (name, fallback) => {
  const value = Number(option(name, fallback));
  if (!Number.isInteger(value) || value < 1) {
    console.error(`web_vs_native: ${name} needs a whole number of frames, at least 1`);
    process.exit(2);
  }
  return value;
};
const prerun = count('--prerun', '600');
const timed = count('--timed', '300');
const tableFiles = args.flatMap((a, i) => (a === '--table' && i + 1 < args.length ? [args[i + 1]] : []));
const threadStartsFolder = option('--thread-starts', null);
const nativeSim = process.env.BALLS_NATIVE_SIM ?? path.join(repository, 'build/release/tools/balls_sim/balls-sim');
// The pages of the build (configurations.json beside them), with their sub-steps per frame.
const configurations = readConfigurations();
const browserNames = option('--browsers', 'chromium').split(',');
const formNames = option('--forms', 'user,workers,one-thread').split(',');
const configurationNames = option('--configurations', Object.keys(configurations).join('')).split('');
// What each form asks of the page, and the cores it is told of (null: its own count).
const formQueries = {
  user: { query: '', cores: null },
  workers: { query: '&threads=on', cores: 16 },
  'one-thread': { query: '&threads=off', cores: 16 },
};
for (const name of formNames) {
  if (!formQueries[name]) {
    console.error(`web_vs_native: no form ${name} (user, workers, one-thread)`);
    process.exit(2);
  }
}

function nativeWholeFrameMs(configuration, frames) {
  const result = spawnSync(nativeSim, ['--config', configuration, '--frames', String(frames)], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`balls-sim failed: ${result.stderr}`);
  const mean = Number(/mean per frame, whole frame: ([\d.]+) ms/.exec(result.stdout)[1]);
  return mean * frames;
}

// Microseconds per round of six thread starts and joins, natively and on a page's main thread.
async function threadStarts(browser) {
  const run = spawnSync(path.join(threadStartsFolder, 'thread-starts'), [], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`thread-starts failed: ${run.stderr}`);
  const native = Number(/thread starts: ([\d.]+)/.exec(run.stdout)[1]);
  const server = await startServer({ folder: path.join(threadStartsFolder, 'site') });
  try {
    const { page, context } = await openPage(browser, `${server.url}thread_starts.html`);
    try {
      await page.waitForFunction(() => window.threadStartResult !== undefined, null, { timeout: 0, polling: 500 });
      return { native, browser: await page.evaluate(() => window.threadStartResult) };
    } finally {
      await context.close();
    }
  } finally {
    server.stop();
  }
}

const rows = [];
let starts = null;
const server = await startServer();

// The mean update time of the timed frames of one page, and what ran.
async function pageTime(browser, configuration, form) {
  const { query, cores } = formQueries[form];
  const tab = await browser.open(`${server.url}balls-${configuration}.html?prerun=${prerun}&timed=${timed}${query}`, { cores });
  try {
    // A slow configuration takes minutes: say how far it has come now and then.
    const progress = setInterval(async () => {
      const frames = await tab.evaluate(() => window.updatesSeen).catch(() => undefined);
      if (frames !== undefined) console.log(`${configuration}: ${browser.name} ${form}, ${frames} of ${prerun + timed} frames`);
    }, 20000);
    try {
      await tab.waitFor(() => window.benchmarkResult !== undefined, undefined, 20 * patience);
    } finally {
      clearInterval(progress);
    }
    return await tab.evaluate(() => window.benchmarkResult);
  } finally {
    await tab.close();
  }
}

const natives = {};
for (const configuration of configurationNames) {
  console.log(`${configuration}: native, ${prerun} + ${timed} frames ...`);
  const native = (nativeWholeFrameMs(configuration, prerun + timed) - nativeWholeFrameMs(configuration, prerun)) / timed;
  if (!(native > 0)) {
    // Two runs that differ by the timed frames only, the longer one faster: the machine's load
    // swamped what they measure, and no table should be made of that.
    console.error(`web_vs_native: ${configuration}: the native run of ${prerun + timed} frames took no longer than the one of ` +
      `${prerun}; the machine is too busy to measure, try again when it is quieter`);
    process.exit(1);
  }
  natives[configuration] = native;
  console.log(`${configuration}: native ${native.toFixed(2)} ms a frame`);
}
const results = {};  // browser -> configuration -> form -> benchmarkResult
try {
  for (const name of browserNames) {
    const browser = await startBrowser(name);
    results[name] = {};
    try {
      if (threadStartsFolder && name === 'chromium') {
        starts = await threadStarts(browser.browser);
        console.log(`thread starts, a round of six: browser ${starts.browser.toFixed(1)} µs, native ${starts.native.toFixed(1)} µs`);
      }
      for (const configuration of configurationNames) {
        results[name][configuration] = {};
        for (const form of formNames) {
          const result = await pageTime(browser, configuration, form);
          results[name][configuration][form] = result;
          console.log(`${configuration}: ${name} ${form} (${result.form}, ${result.subSteps}) ${result.msPerFrame.toFixed(2)} ms a frame, ` +
            `${(result.msPerFrame / natives[configuration]).toFixed(2)} of native`);
        }
      }
    } finally {
      await browser.stop();
    }
  }
} finally {
  server.stop();
}
for (const configuration of configurationNames) {
  const row = { configuration, native: natives[configuration] };
  const chromium = results.chromium?.[configuration];
  const reference = chromium?.workers ?? chromium?.user;
  if (reference) {
    row.browser = reference.msPerFrame;
    row.ratio = row.browser / row.native;
    if (starts) row.threadStarts = (configurations[configuration].subStepCount * (starts.browser - starts.native)) / 1000;
  }
  rows.push(row);
}

const ranAs = (result) => (result.form === 'one-thread' ? 'one-thread program' : result.subSteps === 'one-thread' ? 'threads program, one thread' : 'six workers');
const formTitles = { user: "a user's page", workers: 'six workers (threads=on)', 'one-thread': 'one-thread program (threads=off)' };
const formTable = [];
for (const name of browserNames) {
  formTable.push(`${name === 'chromium' ? 'Headless Chromium' : 'Headless Firefox'}, ms per frame and against native:`, '');
  formTable.push('| configuration | native balls-sim | ' + formNames.map((form) => `${formTitles[form]} | / native`).join(' | ') + ' |' +
    (formNames.includes('user') ? " what a user's page ran |" : ''));
  formTable.push('|---|---|' + formNames.map(() => '---|---|').join('') + (formNames.includes('user') ? '---|' : ''));
  for (const configuration of configurationNames) {
    const byForm = results[name][configuration];
    formTable.push(`| ${configuration} | ${natives[configuration].toFixed(1)} | ` +
      formNames.map((form) => `${byForm[form].msPerFrame.toFixed(1)} | ${(byForm[form].msPerFrame / natives[configuration]).toFixed(2)}`).join(' | ') +
      ' |' + (byForm.user ? ` ${ranAs(byForm.user)} |` : ''));
  }
  formTable.push('');
}

const table = [
  `Settled pile (${prerun} frames of 1/60 s from the starting field), mean of the next ${timed} frames:`,
  '',
  ...formTable,
  ...(rows.some((r) => r.browser !== undefined) ? [
    '| configuration | headless Chromium, six workers, ms per frame | native balls-sim, ms per frame | browser / native |' +
      (starts ? ' more in the browser: thread starts, ms per frame | more in the browser: the rest, ms per frame |' : ''),
    '|---|---|---|---|' + (starts ? '---|---|' : ''),
    ...rows.filter((r) => r.browser !== undefined).map((r) => `| ${r.configuration} | ${r.browser.toFixed(1)} | ${r.native.toFixed(1)} | ${r.ratio.toFixed(2)} |` +
      (starts ? ` ${r.threadStarts.toFixed(1)} | ${(r.browser - r.native - r.threadStarts).toFixed(1)} |` : '')),
    '',
  ] : []),
  ...(starts ? [
    `A sub-step's six thread starts and joins (bench/thread_starts), alone: ${starts.browser.toFixed(1)} µs on the page's ` +
      `main thread, ${starts.native.toFixed(1)} µs natively; times the sub-steps per frame (` +
      `${Object.values(configurations).map((c) => `${c.name} ${c.subStepCount}`).join(', ')}), ` +
      'what the thread starts cost more in the browser; the rest of the difference is the code.',
    '',
  ] : []),
].join('\n');
for (const file of tableFiles) fs.writeFileSync(file, table);
console.log('\n' + table);
if (tableFiles.length > 0) console.log(`written to ${tableFiles.join(' and ')}`);
