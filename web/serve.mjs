// Serves a folder on 127.0.0.1 with the headers that make the pages cross-origin isolated, which
// WebAssembly threads (shared memory) need in a browser.
//   node web/serve.mjs FOLDER [--port N] [--no-isolation]
// --port 0 takes a free port. Once listening it prints one line, "serving FOLDER at URL", so a
// caller that started it can read the address. --no-isolation leaves the headers out, as a plain
// file server would (the pages then isolate themselves through their service worker).
//
// It serves only regular files whose real path (every link resolved) lies inside the folder's real
// path, checked again on the opened descriptor itself (so that a folder swapped for a link while
// the file is opened gains nothing), never a name that starts with a dot, and streams them, so that a link to / or to a device
// reveals nothing and no file, however large, is held in memory. Only GET and HEAD, and only for a
// Host of 127.0.0.1, localhost or [::1] with the port it listens on, given once: a page of another
// site that renames itself to this address (DNS rebinding) is turned away. SIGINT and SIGTERM end it at once,
// whatever its clients are doing.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pipeline } from 'node:stream';

const usage = 'usage: node web/serve.mjs FOLDER [--port N] [--no-isolation]';
const args = process.argv.slice(2);
let folder = null;
let port = 8000;
let isolation = true;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && i + 1 < args.length && /^\d+$/.test(args[i + 1]) && Number(args[i + 1]) <= 65535) {
    port = Number(args[++i]);
  } else if (args[i] === '--no-isolation') {
    isolation = false;
  } else if (folder === null && !args[i].startsWith('--')) {
    folder = path.resolve(args[i]);
  } else {
    console.error(`serve.mjs: unexpected '${args[i]}' (${usage})`);
    process.exit(2);
  }
}
if (folder === null || !fs.statSync(folder, { throwIfNoEntry: false })?.isDirectory()) {
  console.error(`serve.mjs: no folder to serve (${usage})`);
  process.exit(2);
}
// What every answer is checked against: the folder with its own links resolved.
const root = fs.realpathSync(folder);
// Every file is checked, once open, by the path the kernel gives its descriptor: without
// /proc/self/fd (a system other than Linux) that check cannot be made, so nothing is served.
if (!fs.existsSync('/proc/self/fd')) {
  console.error('serve.mjs: needs /proc/self/fd (Linux) to check each file it opens; use any other static server here');
  process.exit(2);
}

for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

function commonHeaders() {
  const headers = { 'Cache-Control': 'no-cache' };
  if (isolation) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    headers['Cross-Origin-Resource-Policy'] = 'same-origin';
  }
  return headers;
}

function answerError(request, response, status, text, extra = {}) {
  const body = `${text}\n`;
  response.writeHead(status, {
    ...commonHeaders(),
    ...extra,
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(body),
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

// The names this server answers to, with the port it listens on (a browser leaves out port 80).
function hostAllowed(host) {
  if (typeof host !== 'string') return false;
  const match = /^(127\.0\.0\.1|localhost|\[::1\])(?::(\d+))?$/i.exec(host);
  if (!match) return false;
  return Number(match[2] ?? 80) === server.address().port;
}

// The path of the request as names inside the folder, or null when it is not one: only the
// origin form ("/..."), decoded once, without NUL bytes. A name that starts with a dot (which
// covers "." and "..") is never served.
function requestedNames(target) {
  if (!target.startsWith('/')) return null;
  let decoded;
  try {
    decoded = decodeURIComponent(target.replace(/[?#].*$/s, ''));
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const names = decoded.split('/');
  if (names.at(-1) === '') names[names.length - 1] = 'index.html';
  return names.filter((name) => name !== '');
}

// Whether a real path (no links left in it) names something inside the folder, below it, with no
// name on the way that starts with a dot.
function servable(real) {
  const relative = path.relative(root, real);
  if (relative === '' || relative.startsWith('..') || path.isAbsolute(relative)) return false;
  return !relative.split(path.sep).some((name) => name.startsWith('.'));
}

// Opens the file the names lead to, or says why not: {handle, size, type} or {status, text}.
async function openInside(names) {
  const notFound = { status: 404, text: 'not found' };
  let real;
  try {
    real = await fs.promises.realpath(path.join(root, ...names));
  } catch (error) {
    return openFailure(error);
  }
  // Checked first so that a link to a device or FIFO outside is never even opened.
  if (!servable(real)) return notFound;
  let handle;
  try {
    // Non-blocking, so that a FIFO in the folder cannot hold a thread while it waits for a writer.
    handle = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK);
  } catch (error) {
    return openFailure(error);
  }
  // A folder on the way may have been swapped for a link between the check above and the open
  // (O_NOFOLLOW guards only the last name): what decides is the file actually opened, its real
  // path as the kernel knows it and its kind.
  const [opened, stat] = await Promise.all([
    fs.promises.readlink(`/proc/self/fd/${handle.fd}`).catch(() => null),
    handle.stat().catch(() => null),
  ]);
  if (opened === null || !path.isAbsolute(opened) || !servable(opened) || !stat?.isFile()) {
    await handle.close().catch(() => {});
    return notFound;
  }
  return { handle, size: stat.size, type: types[path.extname(opened).toLowerCase()] ?? 'application/octet-stream' };
}

function openFailure(error) {
  if (error.code === 'EMFILE' || error.code === 'ENFILE') return { status: 503, text: 'busy, try again' };
  return { status: 404, text: 'not found' };
}

// How many Host lines the request has: node keeps only the first of several in request.headers.
function hostLines(request) {
  let count = 0;
  for (let i = 0; i < request.rawHeaders.length; i += 2) if (request.rawHeaders[i].toLowerCase() === 'host') count += 1;
  return count;
}

async function answer(request, response) {
  // Two Host lines are a malformed request, and two names of which only one was checked.
  if (hostLines(request) > 1) {
    answerError(request, response, 400, 'bad request: more than one Host');
    return;
  }
  if (!hostAllowed(request.headers.host)) {
    answerError(request, response, 403, `this server answers only 127.0.0.1, localhost or [::1] at port ${server.address().port}`);
    return;
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answerError(request, response, 405, 'only GET and HEAD', { Allow: 'GET, HEAD' });
    return;
  }
  const names = requestedNames(request.url);
  if (names === null) {
    answerError(request, response, 400, 'bad request');
    return;
  }
  if (names.some((name) => name.startsWith('.'))) {
    answerError(request, response, 404, 'not found');
    return;
  }
  const file = await openInside(names);
  if (!file.handle) {
    answerError(request, response, file.status, file.text);
    return;
  }
  response.writeHead(200, { ...commonHeaders(), 'Content-Type': file.type, 'Content-Length': file.size });
  if (request.method === 'HEAD' || file.size === 0) {
    response.end();
    await file.handle.close().catch(() => {});
    return;
  }
  // No more than the size announced, even if the file grows meanwhile, and a cut connection if it
  // shrinks; a client that goes away ends the stream, and the file is closed either way.
  const stream = file.handle.createReadStream({ start: 0, end: file.size - 1 });
  pipeline(stream, response, (error) => {
    if (error || stream.bytesRead < file.size) response.destroy();
  });
}

const server = http.createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) answerError(request, response, 500, 'internal error');
    else response.destroy();
  });
});

// A request node cannot even parse gets its answer here, with the same headers as any other.
server.on('clientError', (error, socket) => {
  if (!socket.writable || error.code === 'ECONNRESET') {
    socket.destroy();
    return;
  }
  const [status, reason] = error.code === 'HPE_HEADER_OVERFLOW' ? [431, 'Request Header Fields Too Large']
    : error.code === 'ERR_HTTP_REQUEST_TIMEOUT' ? [408, 'Request Timeout'] : [400, 'Bad Request'];
  const body = `${reason.toLowerCase()}\n`;
  const headers = { ...commonHeaders(), 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length, Connection: 'close' };
  const lines = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
  socket.end(`HTTP/1.1 ${status} ${reason}\r\n${lines}\r\n${body}`);
});

server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') {
    console.error(`serve.mjs: port ${port} on 127.0.0.1 is in use; choose another with --port N (--port 0 takes a free one)`);
  } else {
    console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
  }
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
});
