// balls-sim built for WebAssembly, run with Node.js, against the native balls-sim: the same
// configuration, script and frame times give the same dump, bit for bit, and the same exit status.
// Both WebAssembly forms: the threaded one and the one-thread one, whose sub-steps are those of the
// pages that cannot have threads. And the fixed runs give the world hashes every build must give.
// Run: node --test tests/web/same_bits.test.mjs (after the native and the browser builds).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { repository, siteFolder, readConfigurations } from './harness.mjs';

const nativeSim = process.env.BALLS_NATIVE_SIM ?? path.join(repository, 'build/release/tools/balls_sim/balls-sim');
const webSims = { web: path.join(siteFolder, 'balls-sim.js'), 'web-one-thread': path.join(siteFolder, 'balls-sim-one-thread.js') };

// Frames per configuration, every one of the table: enough for the field to fall into a pile and
// for every control to act on it, within the CI budget (C's frames cost about five of A's); 300
// for one not named here.
const chosenFrames = { A: 420, B: 480, C: 200, D: 360 };
const frameCounts = Object.fromEntries(
  Object.keys(readConfigurations({ built: false })).map((name) => [name, chosenFrames[name] ?? 300]));

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-same-bits-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));

function run(which, args) {
  const [command, prefix] = which === 'native' ? [nativeSim, []] : [process.execPath, [webSims[which]]];
  const result = spawnSync(command, [...prefix, ...args], { cwd: folder, encoding: 'utf8', timeout: 600000 });
  if (result.error) throw result.error;
  return result;
}

function dumpAfter(which, configuration, frames, scriptLines) {
  const script = path.join(folder, `${which}-${configuration}.script`);
  const dump = path.join(folder, `${which}-${configuration}.csv`);
  fs.writeFileSync(script, scriptLines.join('\n') + '\n');
  fs.rmSync(dump, { force: true });
  const result = run(which, ['--config', configuration, '--frames', String(frames), '--script', script, '--dump', dump]);
  return { status: result.status, stderr: result.stderr, dump: result.status === 0 ? fs.readFileSync(dump, 'utf8') : null };
}

// The truncated centre of a ball of the dump that still lies under it when the next frame's
// motion has moved the ball (the pointer picks after it): the slowest of the small balls with a
// radius of at least 3.
function ballToGrab(dump) {
  const balls = dump.trim().split('\n').slice(1, -1).map((line) => line.split(',').map(Number));
  const speed = (b) => Math.hypot(b[3], b[4]);
  const candidates = balls.filter((b) => b[7] >= 3 && b[7] < 42);
  const ball = candidates.reduce((slowest, b) => (speed(b) < speed(slowest) ? b : slowest));
  return { x: Math.trunc(ball[1]), y: Math.trunc(ball[2]) };
}

for (const [configuration, frames] of Object.entries(frameCounts)) {
  test(`configuration ${configuration}: the same dump as the native balls-sim after ${frames} frames of every control`, () => {
    // SPACE held over the first frames, then a grab and a pull, X twice, a flick, a longer and a
    // shorter frame time; where a ball is taken is read from the native run up to that frame.
    const grabFrame = Math.floor(frames * 0.3);
    const script = ['0 press space', '15 release space'];
    const grab = ballToGrab(dumpAfter('native', configuration, grabFrame, script).dump);
    script.push(`${grabFrame} move ${grab.x} ${grab.y}`, `${grabFrame} press left`,
      `${grabFrame + 20} move 300 200`, `${grabFrame + 40} release left`,
      `${grabFrame + 45} press x`, `${grabFrame + 46} release x`, `${grabFrame + 50} elapsed 0.033`);
    const selectedAfter = (frame) => /\nselected,(\d+)\n$/.exec(dumpAfter('native', configuration, frame, script).dump)?.[1];
    assert.ok(selectedAfter(grabFrame + 5) !== undefined, `nothing taken at (${grab.x}, ${grab.y})`);
    const flickFrame = Math.floor(frames * 0.6);
    const flick = ballToGrab(dumpAfter('native', configuration, flickFrame, script).dump);
    script.push(`${flickFrame} move ${flick.x} ${flick.y}`, `${flickFrame} press right`,
      `${flickFrame + 10} move 100 100`, `${flickFrame + 10} release right`);
    assert.ok(selectedAfter(flickFrame + 5) !== undefined, `nothing taken at (${flick.x}, ${flick.y})`);
    script.push(
      `${flickFrame + 20} elapsed 0.0125`, `${flickFrame + 25} press x`, `${flickFrame + 26} release x`,
      `${flickFrame + 40} press space`, `${frames - 10} release space`);

    const native = dumpAfter('native', configuration, frames, script);
    assert.equal(native.status, 0, native.stderr);
    // Both heavy balls are there.
    assert.ok(native.dump.split('\n').filter((line) => line.includes(',42,48000,')).length >= 2);
    for (const which of Object.keys(webSims)) {
      const web = dumpAfter(which, configuration, frames, script);
      assert.equal(web.status, 0, `${which}: ${web.stderr}`);
      assert.ok(native.dump === web.dump, `the dumps of ${configuration} differ in ${which} (see ${folder})`);
    }
  });
}

test('the same exit status and message for a wrong command line, a wrong script and a missing file', () => {
  const badScript = path.join(folder, 'bad.script');
  fs.writeFileSync(badScript, '3 press q\n');
  const cases = [
    { args: ['--config', 'E'], status: 2 },
    { args: ['--config', 'A', '--frames', '1x'], status: 2 },
    { args: ['--config', 'A', '--elapsed', '0x1p-4'], status: 2 },
    { args: ['--config', 'B', '--script', badScript, '--frames', '5'], status: 2 },
    { args: ['--config', 'B', '--script', path.join(folder, 'absent.script')], status: 1 },
    { args: ['--config', 'B', '--frames', '2', '--dump', path.join(folder, 'no-such-folder', 'x.csv')], status: 1 },
  ];
  for (const { args, status } of cases) {
    const native = run('native', args);
    assert.equal(native.status, status, `${args.join(' ')}: ${native.stderr}`);
    for (const which of Object.keys(webSims)) {
      const web = run(which, args);
      assert.equal(web.status, status, `${which} ${args.join(' ')}: ${web.stderr}`);
      assert.equal(web.stderr, native.stderr, `${which} ${args.join(' ')}`);
    }
  }
});

test('the same frame time read from the command line: an elapsed time near a rounding edge', () => {
  // Each text lies close to halfway between two floats, where a reader that rounds twice goes wrong.
  for (const elapsed of ['0.0166666675', '0.016666668', '0.03333333507', '1e-3', '0.1']) {
    const dumps = ['native', ...Object.keys(webSims)].map((which) => {
      const dump = path.join(folder, `${which}-elapsed.csv`);
      const result = run(which, ['--config', 'B', '--frames', '3', '--elapsed', elapsed, '--dump', dump]);
      assert.equal(result.status, 0, result.stderr);
      return fs.readFileSync(dump, 'utf8');
    });
    for (const dump of dumps.slice(1)) assert.ok(dumps[0] === dump, `--elapsed ${elapsed}: the dumps differ`);
  }
});

test('the WebAssembly balls-sim refuses --picture with a clear message', () => {
  for (const which of Object.keys(webSims)) {
    const result = run(which, ['--config', 'A', '--frames', '1', '--picture', path.join(folder, 'end.png')]);
    assert.equal(result.status, 2, which);
    assert.match(result.stderr, /--picture is not available in this build/);
    assert.equal(fs.existsSync(path.join(folder, 'end.png')), false);
  }
});

// The fixed runs of tests/same_bits against the world hashes written there, which every build
// must give: the same check the native builds run in CTest and the arm64 build under qemu. The
// one-thread form's whole runs are compared with the native dumps above already.
for (const [which, length] of [['web', 'short'], ['web', 'full'], ['web-one-thread', 'short']]) {
  test(`${which}: the world hashes of the ${length} fixed runs, and multiply-adds rounded twice`, () => {
    const checker = path.join(repository, 'tests/same_bits/world_hashes.sh');
    const result = spawnSync('bash', [checker, length, process.execPath, webSims[which]],
      { cwd: folder, encoding: 'utf8', timeout: 1200000 });
    if (result.error) throw result.error;
    assert.equal(result.status, 0, result.stdout + result.stderr);
  });
}
