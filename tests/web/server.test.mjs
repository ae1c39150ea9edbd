// web/serve.mjs through real sockets on loopback: what it serves from a folder made here (and
// what it refuses, links out of the folder above all), the headers on every answer, its memory
// while many clients read a large file, and how it ends.
//   node --test tests/web/server.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs');
const bigSize = 16 * 1024 * 1024;

let work;     // the temporary folder of this file
let site;     // the folder served, inside it
const servers = new Set();  // server processes still running

before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'balls-serve-'));
  site = path.join(work, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>index</title>\n');
  fs.writeFileSync(path.join(site, 'page.js'), 'export const page = 1;\n');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<p>sub</p>\n');
  fs.writeFileSync(path.join(site, 'sub', 'data.bin'), Buffer.from([0, 1, 2, 3]));
  fs.writeFileSync(path.join(site, '.hidden'), 'secret\n');
  fs.mkdirSync(path.join(site, '.git'));
  fs.writeFileSync(path.join(site, '.git', 'config'), 'secret\n');
  fs.writeFileSync(path.join(work, 'outside.txt'), 'outside\n');
  // A large file without its blocks on the disk.
  fs.closeSync(fs.openSync(path.join(site, 'big.bin'), 'w'));
  fs.truncateSync(path.join(site, 'big.bin'), bigSize);
  // Links that stay inside the folder, and links that lead out of it.
  fs.symlinkSync('sub', path.join(site, 'inner'));
  fs.symlinkSync('page.js', path.join(site, 'alias.js'));
  fs.symlinkSync('.hidden', path.join(site, 'shown.txt'));
  fs.symlinkSync('/', path.join(site, 'root'));
  fs.symlinkSync('/dev/zero', path.join(site, 'zero.bin'));
  fs.symlinkSync('../outside.txt', path.join(site, 'out.txt'));
  fs.symlinkSync(work, path.join(site, 'up'));
  fs.symlinkSync('missing', path.join(site, 'dangling.html'));
  fs.symlinkSync('loop', path.join(site, 'loop'));
  // A FIFO nobody writes: opening it for reading must not hold the server.
  execFileSync('mkfifo', [path.join(site, 'fifo.html')]);
  // For the swap race: a served folder and, beside it in the site, a link to a folder outside
  // with a file of the same name.
  fs.mkdirSync(path.join(site, 'swapped'));
  fs.writeFileSync(path.join(site, 'swapped', 'file.txt'), 'inside\n');
  fs.mkdirSync(path.join(work, 'elsewhere'));
  fs.writeFileSync(path.join(work, 'elsewhere', 'file.txt'), 'outside\n');
  fs.symlinkSync('../elsewhere', path.join(site, 'swapped-link'));
});

// Also when the run is cut short: no server or folder of this file outlives it.
function cleanUp() {
  for (const child of servers) child.kill('SIGKILL');
  if (work) fs.rmSync(work, { recursive: true, force: true });
}
after(cleanUp);
process.on('exit', cleanUp);

// Starts the server on a free port; resolves to {child, port, stderr()}.
async function startServer(extra = []) {
  const child = spawn(process.execPath, [serveScript, site, '--port', '0', ...extra], { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.add(child);
  child.on('exit', () => servers.delete(child));
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  let output = '';
  const port = await new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /at http:\/\/127\.0\.0\.1:(\d+)\//.exec(output);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`the server ended with status ${code}: ${stderr}`)));
  });
  return { child, port, stderr: () => stderr };
}

// Sends a request as raw bytes and reads the whole answer (the request asks the server to close).
async function rawRequest(port, text) {
  const socket = net.connect(port, '127.0.0.1');
  await once(socket, 'connect');
  socket.write(text);
  const chunks = [];
  socket.on('data', (chunk) => chunks.push(chunk));
  await once(socket, 'close');
  const bytes = Buffer.concat(chunks);
  const split = bytes.indexOf('\r\n\r\n');
  assert.ok(split > 0, `no answer to ${JSON.stringify(text)}: ${JSON.stringify(bytes.toString())}`);
  const [statusLine, ...lines] = bytes.subarray(0, split).toString('latin1').split('\r\n');
  const headers = {};
  for (const line of lines) {
    const colon = line.indexOf(':');
    headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
  }
  return { status: Number(statusLine.split(' ')[1]), headers, body: bytes.subarray(split + 4) };
}

function get(port, target, { method = 'GET', host = `127.0.0.1:${port}` } = {}) {
  const hostLine = host === null ? '' : `Host: ${host}\r\n`;
  return rawRequest(port, `${method} ${target} HTTP/1.1\r\n${hostLine}Connection: close\r\n\r\n`);
}

test('files inside the folder are served whole with their type, links that stay inside too', async () => {
  const server = await startServer();
  const cases = [
    ['/', 'index.html', 'text/html; charset=utf-8'],
    ['/index.html', 'index.html', 'text/html; charset=utf-8'],
    ['/page.js?workers=1', 'page.js', 'text/javascript; charset=utf-8'],
    ['/sub/', 'sub/index.html', 'text/html; charset=utf-8'],
    ['/sub/data.bin', 'sub/data.bin', 'application/octet-stream'],
    ['/inner/data.bin', 'sub/data.bin', 'application/octet-stream'],
    ['/alias.js', 'page.js', 'text/javascript; charset=utf-8'],
    ['/up/site/index.html', 'index.html', 'text/html; charset=utf-8'],  // out and back in
    ['/%70age.js', 'page.js', 'text/javascript; charset=utf-8'],
  ];
  for (const [target, file, type] of cases) {
    const answer = await get(server.port, target);
    const content = fs.readFileSync(path.join(site, file));
    assert.equal(answer.status, 200, target);
    assert.equal(answer.headers['content-type'], type, target);
    assert.equal(answer.headers['content-length'], String(content.length), target);
    assert.deepEqual(answer.body, content, target);
  }
});

test('HEAD gives the length and no body; other methods get 405', async () => {
  const server = await startServer();
  const head = await get(server.port, '/big.bin', { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], String(bigSize));
  assert.equal(head.body.length, 0);
  for (const method of ['POST', 'PUT', 'DELETE', 'TRACE', 'OPTIONS', 'PATCH']) {
    const answer = await get(server.port, '/index.html', { method });
    assert.equal(answer.status, 405, method);
    assert.equal(answer.headers.allow, 'GET, HEAD', method);
    assert.doesNotMatch(answer.body.toString(), /index/, method);
  }
});

test('nothing outside the folder, no dotfiles, no devices, FIFOs or folders as files', async () => {
  const server = await startServer();
  const refused = [
    // links out of the folder
    '/root/etc/hostname', '/root/proc/self/environ', '/zero.bin', '/out.txt', '/up/outside.txt',
    // paths that climb
    '/../outside.txt', '/%2e%2e/outside.txt', '/%2E%2E/outside.txt', '/%252e%252e/outside.txt', '/sub/../../outside.txt',
    '/..%2foutside.txt', '/sub%2f..%2f..%2foutside.txt',
    // dotfiles, directly or through a link
    '/.hidden', '/.git/config', '/sub/../.hidden', '/shown.txt', '/%2ehidden',
    // not files, or nothing at all
    '/fifo.html', '/sub', '/dangling.html', '/loop', '/missing.html',
    // a NUL, a broken escape, forms other than a path
    '/index.html%00', '/index.html%00.png', '/%', '/%zz', 'http://127.0.0.1/index.html', `http://127.0.0.1:${server.port}/index.html`,
    '*', 'index.html',
  ];
  for (const target of refused) {
    const answer = await get(server.port, target);
    assert.ok(answer.status === 400 || answer.status === 404, `${target}: status ${answer.status}`);
    assert.equal(answer.headers['content-type'], 'text/plain; charset=utf-8', target);
    assert.doesNotMatch(answer.body.toString(), /outside|secret|index|[\0]/, target);
    assert.ok(answer.body.length < 200, `${target}: ${answer.body.length} bytes`);
  }
  // Still answering after all of them, the FIFO included.
  assert.equal((await get(server.port, '/')).status, 200);
});

test('two Host lines are a bad request, even when the first is good', async () => {
  const server = await startServer();
  const good = `127.0.0.1:${server.port}`;
  for (const hosts of [[good, good], [good, 'evil.example'], ['evil.example', good], [good, `localhost:${server.port}`]]) {
    const lines = hosts.map((host, i) => `${i ? 'host' : 'Host'}: ${host}\r\n`).join('');
    const answer = await rawRequest(server.port, `GET /index.html HTTP/1.1\r\n${lines}Connection: close\r\n\r\n`);
    assert.equal(answer.status, 400, hosts.join(', '));
    assert.doesNotMatch(answer.body.toString(), /index/, hosts.join(', '));
  }
});

// Swaps two names in a loop with renameat2(RENAME_EXCHANGE), as fast as it can, until its standard
// input closes; prints "ready", then at the end the number of swaps (or "unsupported").
const swapper = `
import ctypes, sys, threading
libc = ctypes.CDLL(None, use_errno=True)
a, b = sys.argv[1].encode(), sys.argv[2].encode()
AT_FDCWD, RENAME_EXCHANGE = -100, 2
if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
    print('unsupported', flush=True)
    sys.exit(0)
stop = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
print('ready', flush=True)
swaps = 1
while not stop.is_set():
    if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
        sys.exit('renameat2: errno %d' % ctypes.get_errno())
    swaps += 1
print(swaps, flush=True)
`;

// The race of a folder on the path swapped for a link to a folder outside, between the server's
// check of the path and its open: bounded by a count of requests and by time, whichever comes
// first. BALLS_RACE_REQUESTS sets the count (20 000 by default).
test('a folder swapped for a link to outside while files are opened: nothing from outside is served', async (t) => {
  const server = await startServer();
  const requests = Number(process.env.BALLS_RACE_REQUESTS ?? 20000);
  const seconds = 120;
  const swap = spawn('python3', ['-c', swapper, path.join(site, 'swapped'), path.join(site, 'swapped-link')],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  let said = '';
  swap.stdout.on('data', (chunk) => { said += chunk; });
  const ended = once(swap, 'exit');
  try {
    await new Promise((resolve, reject) => {
      swap.stdout.on('data', () => { if (/^(ready|unsupported)\n/.test(said)) resolve(); });
      swap.on('exit', (code) => reject(new Error(`the swapper ended with status ${code}: ${said}`)));
    });
    if (said.startsWith('unsupported')) {
      t.skip('this file system cannot exchange two names (renameat2 RENAME_EXCHANGE)');
      return;
    }
    const agent = new http.Agent({ keepAlive: true, maxSockets: 8 });
    const statuses = { inside: 0, outside: 0, notFound: 0, other: 0 };
    const deadline = Date.now() + seconds * 1000;
    let sent = 0;
    const one = () => new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port: server.port, path: '/swapped/file.txt', agent }, (response) => {
        let body = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => { body += chunk; });
        response.on('end', () => {
          if (response.statusCode === 404) statuses.notFound += 1;
          else if (response.statusCode === 200 && body === 'inside\n') statuses.inside += 1;
          else if (body.includes('outside')) statuses.outside += 1;
          else statuses.other += 1;
          resolve();
        });
      }).on('error', reject);
    });
    await Promise.all(Array.from({ length: 8 }, async () => {
      while (sent < requests && Date.now() < deadline) {
        sent += 1;
        await one();
      }
    }));
    agent.destroy();
    swap.stdin.end();
    const [code] = await ended;
    assert.equal(code, 0, said);
    const swaps = Number(said.split('\n')[1]);
    const answered = statuses.inside + statuses.outside + statuses.notFound + statuses.other;
    console.log(`# ${answered} answers in the swap race (${swaps} swaps): ${JSON.stringify(statuses)}`);
    assert.equal(statuses.outside, 0, `${statuses.outside} of ${answered} answers came from outside the folder`);
    assert.equal(statuses.other, 0, JSON.stringify(statuses));
    // The race was run: the folder was found both in place and swapped out.
    assert.ok(answered >= Math.min(requests, 1000), `only ${answered} answers within ${seconds} s`);
    assert.ok(statuses.inside > 0 && statuses.notFound > 0, JSON.stringify(statuses));
  } finally {
    swap.stdin.end();
    swap.kill('SIGKILL');
  }
});

test('only the loopback names with its own port are answered', async () => {
  const server = await startServer();
  const answered = [`127.0.0.1:${server.port}`, `localhost:${server.port}`, `LocalHost:${server.port}`, `[::1]:${server.port}`];
  for (const host of answered) assert.equal((await get(server.port, '/', { host })).status, 200, host);
  const refused = [null, '', 'evil.example', `evil.example:${server.port}`, `127.0.0.1:${server.port + 1}`, '127.0.0.1',
    'localhost', `localhost.evil.example:${server.port}`, `127.0.0.2:${server.port}`, `[::1]:${server.port}x`];
  for (const host of refused) {
    const answer = await get(server.port, '/', { host });
    assert.ok(answer.status >= 400 && answer.status < 500, `${host}: status ${answer.status}`);
    assert.doesNotMatch(answer.body.toString(), /index/, String(host));
  }
});

test('every answer has a content type and, unless --no-isolation, the isolation headers', async () => {
  const isolationHeaders = ['cross-origin-opener-policy', 'cross-origin-embedder-policy'];
  for (const isolated of [true, false]) {
    const server = await startServer(isolated ? [] : ['--no-isolation']);
    const requests = [
      [200, '/', {}], [200, '/big.bin', { method: 'HEAD' }], [404, '/missing', {}], [404, '/.hidden', {}],
      [400, '/%zz', {}], [400, 'index.html', {}], [405, '/', { method: 'POST' }], [403, '/', { host: 'evil.example' }],
    ];
    for (const [status, target, options] of requests) {
      const answer = await get(server.port, target, options);
      const what = `${options.method ?? 'GET'} ${target} (isolation ${isolated})`;
      assert.equal(answer.status, status, what);
      assert.ok(answer.headers['content-type'], `${what}: no content type`);
      assert.equal(answer.headers['cross-origin-opener-policy'], isolated ? 'same-origin' : undefined, what);
      assert.equal(answer.headers['cross-origin-embedder-policy'], isolated ? 'require-corp' : undefined, what);
      for (const name of isolationHeaders) assert.equal(name in answer.headers, isolated, `${what}: ${name}`);
    }
    server.child.kill('SIGTERM');
    await once(server.child, 'exit');
  }
});

// Reads one answer of `target` and counts its bytes without keeping them.
async function countBody(port, target) {
  const socket = net.connect(port, '127.0.0.1');
  await once(socket, 'connect');
  socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`);
  let total = 0;
  let head = '';
  let headLength = -1;
  socket.on('data', (chunk) => {
    if (headLength < 0) {
      head += chunk.toString('latin1');
      const split = head.indexOf('\r\n\r\n');
      if (split >= 0) headLength = split + 4;
    }
    total += chunk.length;
  });
  await once(socket, 'close');
  return { status: Number(head.split(' ')[1]), bodyLength: total - headLength };
}

function residentKiB(pid, field) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

test('a large file asked for many times at once keeps the server within bounded memory', async () => {
  const server = await startServer();
  await get(server.port, '/');
  const startKiB = residentKiB(server.child.pid, 'VmRSS');
  const clients = 64;  // 1 GiB in all, which a server that read files whole would hold at once
  const answers = await Promise.all(Array.from({ length: clients }, () => countBody(server.port, '/big.bin')));
  for (const answer of answers) assert.deepEqual(answer, { status: 200, bodyLength: bigSize });
  // And links to / and to an endless device give nothing, however often.
  const links = await Promise.all(Array.from({ length: 16 }, (_, i) => countBody(server.port, i % 2 ? '/zero.bin' : '/root/dev/zero')));
  for (const answer of links) assert.equal(answer.status, 404);
  // The peak of the whole run, read from the kernel, so that no moment between samples is missed.
  const peakKiB = residentKiB(server.child.pid, 'VmHWM');
  const grownMiB = (peakKiB - startKiB) / 1024;
  console.log(`# server memory: ${(startKiB / 1024).toFixed(0)} MiB at rest, peak ${(peakKiB / 1024).toFixed(0)} MiB ` +
    `while ${clients} clients read ${bigSize >> 20} MiB each`);
  assert.ok(grownMiB < 128, `the server grew by ${grownMiB.toFixed(0)} MiB`);
});

test('SIGTERM and SIGINT end it at once, with requests open or half-sent', async () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    const server = await startServer();
    // One client that sent part of its headers, one that sent none, one that reads a large file
    // slowly and one in the middle of a keep-alive connection.
    const half = net.connect(server.port, '127.0.0.1');
    await once(half, 'connect');
    half.write(`GET /index.html HTTP/1.1\r\nHost: 127.0.0`);
    const silent = net.connect(server.port, '127.0.0.1');
    await once(silent, 'connect');
    const slow = net.connect(server.port, '127.0.0.1');
    await once(slow, 'connect');
    slow.write(`GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`);
    await once(slow, 'data');
    slow.pause();
    const kept = net.connect(server.port, '127.0.0.1');
    await once(kept, 'connect');
    kept.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`);
    await once(kept, 'data');
    const exited = once(server.child, 'exit');
    server.child.kill(signal);
    const [code, killedBy] = await exited;
    assert.deepEqual({ code, killedBy }, { code: 0, killedBy: null }, signal);
    for (const socket of [half, silent, slow, kept]) socket.destroy();
  }
});

test('a port in use gives one line naming --port and status 1', async () => {
  const server = await startServer();
  const child = spawn(process.execPath, [serveScript, site, '--port', String(server.port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.add(child);
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const [code] = await once(child, 'exit');
  assert.equal(code, 1);
  assert.equal(stderr.split('\n').filter((line) => line !== '').length, 1, stderr);
  assert.match(stderr, new RegExp(`port ${server.port}.*--port`));
});

test('many concurrent requests are all answered', async () => {
  const server = await startServer();
  const targets = ['/', '/page.js', '/sub/data.bin', '/missing', '/.hidden', '/zero.bin'];
  let next = 0;
  const statuses = [];
  async function worker() {
    while (next < 2000) {
      const target = targets[next++ % targets.length];
      statuses.push([target, (await get(server.port, target)).status]);
    }
  }
  await Promise.all(Array.from({ length: 200 }, worker));
  assert.equal(statuses.length, 2000);
  for (const [target, status] of statuses) assert.equal(status, ['/', '/page.js', '/sub/data.bin'].includes(target) ? 200 : 404, target);
});
