// Serves a folder on 127.0.0.1 with the headers that make the pages cross-origin isolated, which
// WebAssembly threads (shared memory) need in a browser.
//   node web/serve.mjs FOLDER [--port N] [--no-isolation]
// --port 0 takes a free port. Once listening it prints one line, "serving FOLDER at URL", so a
// caller that started it can read the address. --no-isolation leaves the headers out, as a plain
// file server would (the tests check what the pages say then).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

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
if (folder === null || !fs.statSync(folder, {throwIfNoEntry: false})?.isDirectory()) {
  console.error(`serve.mjs: no folder to serve (${usage})`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

const server = http.createServer((request, response) => {
  const headers = {'Cache-Control': 'no-cache'};
  if (isolation) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    headers['Cross-Origin-Resource-Policy'] = 'same-origin';
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    response.writeHead(400, headers).end('bad request\n');
    return;
  }
  // A NUL byte would make readFile throw, outside its callback, and end the server.
  if (name.includes('\0')) {
    response.writeHead(400, headers).end('bad request\n');
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(folder, path.normalize(name));
  // Nothing outside the folder, whatever the path says.
  if (file !== folder && !file.startsWith(folder + path.sep)) {
    response.writeHead(403, headers).end('forbidden\n');
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, {...headers, 'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    headers['Content-Type'] = types[path.extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : data);
  });
});

server.on('error', (error) => {
  console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
