// balls-sim for Node.js (both WebAssembly forms) in the hostile settings the native tool is tested
// in (tests/tool/safety_cli_test.cpp): another user's file, the signals that stop a run, a wait
// that a signal must end, and the longest scripts the tool reads. Each case runs `node
// balls-sim.js` as a child in a folder of its own.
// Run: node --test tests/web/balls_sim_node.test.mjs (after bash scripts/web.sh --build-only).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { siteFolder } from './harness.mjs';

const forms = { threads: 'balls-sim.js', 'one thread': 'balls-sim-one-thread.js' };
const nobody = 65534;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-sim-node-'));
const children = new Set();
function cleanUp() {
  for (const child of children) child.kill('SIGKILL');
  fs.rmSync(work, { recursive: true, force: true });
}
after(cleanUp);
process.on('exit', cleanUp);

// A copy of the built files in a folder any user may enter: the checkout may lie in one only
// root may enter, and the child that gives up root must still read its program.
const programs = path.join(work, 'programs');
fs.mkdirSync(programs);
for (const name of fs.readdirSync(siteFolder)) {
  if (name.startsWith('balls-sim')) fs.copyFileSync(path.join(siteFolder, name), path.join(programs, name));
}
fs.chmodSync(work, 0o755);
fs.chmodSync(programs, 0o755);

let folders = 0;
function newFolder() {
  const folder = path.join(work, `case-${++folders}`);
  fs.mkdirSync(folder);
  return folder;
}

function runSim(form, args, options = {}) {
  const result = spawnSync(process.execPath, [path.join(programs, forms[form]), ...args],
    { encoding: 'utf8', timeout: 300000, ...options });
  if (result.error) throw result.error;
  return result;
}

function startSim(form, args, folder) {
  const child = spawn(process.execPath, [path.join(programs, forms[form]), ...args], { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
  children.add(child);
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const ended = once(child, 'exit').then(([status, signal]) => {
    children.delete(child);
    return { status, signal, stderr };
  });
  return { child, ended };
}

// Until `ready()` holds, looked at every few milliseconds, with a bound so generous that only a
// run that never gets there fails it.
async function waitUntil(ready, what) {
  const giveUp = Date.now() + 120000;
  while (!ready()) {
    if (Date.now() > giveUp) throw new Error(`never: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

const temporaries = (folder) => fs.readdirSync(folder).filter((name) => name.includes('.tmp-'));

// The kernel's word for where a process waits (the launcher's threads: any of them).
function waitChannels(pid) {
  return fs.readdirSync(`/proc/${pid}/task`).map((task) => {
    try {
      return fs.readFileSync(`/proc/${pid}/task/${task}/wchan`, 'utf8');
    } catch {
      return '';
    }
  });
}

for (const form of Object.keys(forms)) {
  test(`${form}: as another user, a file that user may not write is refused and one it may is replaced, its mode kept`, (t) => {
    if (process.getuid() !== 0) {
      t.skip('needs root to run balls-sim as the user nobody beside files of another owner');
      return;
    }
    const folder = newFolder();
    fs.chmodSync(folder, 0o777);  // anyone may write in it, without the sticky bit
    const make = (name, owner, mode) => {
      fs.writeFileSync(path.join(folder, name), `old ${name}\n`);
      fs.chownSync(path.join(folder, name), owner, owner === 0 ? 0 : nobody);
      fs.chmodSync(path.join(folder, name), mode);
    };
    make('theirs.csv', 0, 0o644);
    make('mine-read-only.csv', nobody, 0o444);
    make('mine-private.csv', nobody, 0o600);
    const asNobody = { cwd: folder, uid: nobody, gid: nobody };
    for (const name of ['theirs.csv', 'mine-read-only.csv']) {
      const result = runSim(form, ['--config', 'B', '--frames', '1', '--dump', name], asNobody);
      assert.equal(result.status, 1, `${name}: ${result.stderr}`);
      assert.equal(result.stderr, `balls-sim: '${name}': Permission denied\n`, name);
      assert.equal(fs.readFileSync(path.join(folder, name), 'utf8'), `old ${name}\n`, name);
    }
    const result = runSim(form, ['--config', 'B', '--frames', '1', '--dump', 'mine-private.csv'], asNobody);
    assert.equal(result.status, 0, result.stderr);
    const replaced = fs.statSync(path.join(folder, 'mine-private.csv'));
    assert.deepEqual({ owner: replaced.uid, mode: replaced.mode & 0o7777 }, { owner: nobody, mode: 0o600 });
    assert.match(fs.readFileSync(path.join(folder, 'mine-private.csv'), 'utf8'), /^id,x,y,/);
    assert.deepEqual(temporaries(folder), []);
  });

  test(`${form}: SIGINT, SIGTERM and SIGHUP stop a run with status 130 and leave no temporary`, async () => {
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
      const folder = newFolder();
      fs.writeFileSync(path.join(folder, 'd.csv'), 'old\n');
      const run = startSim(form, ['--config', 'B', '--frames', '1000000', '--dump', 'd.csv'], folder);
      // Under way once its temporary exists.
      await waitUntil(() => temporaries(folder).length === 1, `${signal}: the run under way`);
      run.child.kill(signal);
      const end = await run.ended;
      assert.deepEqual({ status: end.status, signal: end.signal }, { status: 130, signal: null }, `${signal}: ${end.stderr}`);
      assert.match(end.stderr, /^balls-sim: interrupted after \d+ frames; nothing written\n$/, signal);
      assert.deepEqual(fs.readdirSync(folder), ['d.csv'], signal);
      assert.equal(fs.readFileSync(path.join(folder, 'd.csv'), 'utf8'), 'old\n', signal);
    }
  });

  test(`${form}: a SIGINT while it waits for a FIFO's reader ends it, and the FIFO is left as it was`, async () => {
    const folder = newFolder();
    spawnSync('mkfifo', [path.join(folder, 'pipe')]);
    const run = startSim(form, ['--config', 'B', '--frames', '1', '--dump', 'pipe'], folder);
    await waitUntil(() => waitChannels(run.child.pid).includes('wait_for_partner'), 'the wait for the reader');
    run.child.kill('SIGINT');
    const end = await run.ended;
    // Node cannot give a status of its own choosing while a thread is held in a system call: it
    // ends as SIGINT ends a process, which a shell shows as 130.
    assert.deepEqual({ status: end.status, signal: end.signal }, { status: null, signal: 'SIGINT' }, end.stderr);
    assert.match(end.stderr, /^balls-sim: interrupted while the run was held up/);
    assert.deepEqual(fs.readdirSync(folder), ['pipe']);
  });

  test(`${form}: --dump /dev/stdout with standard output in a file writes the dump there and the summary to standard error`, () => {
    const folder = newFolder();
    const args = ['--config', 'A', '--frames', '2'];
    const expected = runSim(form, [...args, '--dump', 'file.csv'], { cwd: folder });
    assert.equal(expected.status, 0, expected.stderr);
    const standardOutput = fs.openSync(path.join(folder, 'out.csv'), 'w');
    const result = runSim(form, [...args, '--dump', '/dev/stdout'], { cwd: folder, stdio: ['ignore', standardOutput, 'pipe'] });
    fs.closeSync(standardOutput);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(fs.readFileSync(path.join(folder, 'out.csv'), 'utf8'), fs.readFileSync(path.join(folder, 'file.csv'), 'utf8'));
    // The summary (its times vary from run to run; the world's hash does not).
    const hash = (text) => text.match(/^world hash: [0-9a-f]{16}$/m)?.[0];
    assert.ok(hash(expected.stdout), expected.stdout);
    assert.equal(hash(result.stderr), hash(expected.stdout), result.stderr);
  });

  test(`${form}: writes its dump into a FIFO and reads its script from one, as into and from a file`, async () => {
    const folder = newFolder();
    fs.writeFileSync(path.join(folder, 'moves.script'), '0 move 10 20\n1 press left\n3 release left\n');
    const args = ['--config', 'A', '--frames', '4'];
    const expected = runSim(form, [...args, '--script', 'moves.script', '--dump', 'file.csv'], { cwd: folder });
    assert.equal(expected.status, 0, expected.stderr);
    spawnSync('mkfifo', [path.join(folder, 'dump'), path.join(folder, 'script')]);
    // Readers and writers of their own at the FIFOs' other ends (the shell's), so that the run
    // only writes and reads as it would into a pipe.
    const feed = spawn('sh', ['-c', 'cat moves.script > script'], { cwd: folder });
    const drain = spawn('sh', ['-c', 'cat dump > drained.csv'], { cwd: folder });
    const run = startSim(form, [...args, '--script', 'script', '--dump', 'dump'], folder);
    const helpersEnded = Promise.all([once(feed, 'exit'), once(drain, 'exit')]);
    const end = await run.ended;
    // A run that failed may never have opened a FIFO, whose helper then waits for it for ever.
    if (end.status !== 0) for (const helper of [feed, drain]) helper.kill('SIGKILL');
    await helpersEnded;
    assert.deepEqual({ status: end.status, stderr: end.stderr }, { status: 0, stderr: '' });
    assert.equal(fs.readFileSync(path.join(folder, 'drained.csv'), 'utf8'), fs.readFileSync(path.join(folder, 'file.csv'), 'utf8'));
  });
}

// The densest script the tool reads: one event a line, 60 MiB of them (the native tool takes up to
// 64 MiB). The WebAssembly memory must grow past its start for the text and the events.
test('a 60 MiB script of one-event lines runs in both forms', () => {
  const folder = newFolder();
  const script = path.join(folder, 'dense.script');
  const line = '0 move 1 1\n';
  const descriptor = fs.openSync(script, 'w');
  const block = line.repeat(Math.floor((1 << 20) / line.length));
  for (let written = 0; written + block.length <= 60 * (1 << 20); written += block.length) fs.writeSync(descriptor, block);
  fs.closeSync(descriptor);
  assert.ok(fs.statSync(script).size > 59 * (1 << 20));
  for (const form of Object.keys(forms)) {
    const result = runSim(form, ['--config', 'B', '--frames', '2', '--script', script, '--dump', path.join(folder, `${form}.csv`)], { cwd: folder });
    assert.equal(result.status, 0, `${form}: ${result.stderr}`);
    assert.match(result.stdout, /^frames run: 2$/m, form);
  }
  assert.equal(fs.readFileSync(path.join(folder, 'threads.csv'), 'utf8'), fs.readFileSync(path.join(folder, 'one thread.csv'), 'utf8'));
});
