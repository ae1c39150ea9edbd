#!/usr/bin/env bash
# The program in a web browser: installs what is missing (Debian's emscripten), builds the four
# pages and balls-sim.js into build/web/, and serves that folder on 127.0.0.1 with the headers
# that let the pages use threads (cross-origin isolation).
# Usage: bash scripts/web.sh [--port N] [--build-only]      (port 8000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

port=8000
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [[ $# -ge 2 && "$2" =~ ^[0-9]+$ && "$2" -le 65535 ]] || { echo "web.sh: --port needs a number up to 65535" >&2; exit 2; }
      port=$2
      shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "web.sh: unknown option '$1' (usage: bash scripts/web.sh [--port N] [--build-only])" >&2; exit 2 ;;
  esac
done

bash scripts/install-web-dependencies.sh
mkdir -p build
# The toolchain's JavaScript tools need Debian's Node.js modules.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
# Two build trees into the one folder: the threaded program with the pages, and the one-thread
# form that a page loads where it cannot have threads (served without isolation, or from disk).
for form in threads one-thread; do
  tree=build/web-build
  threads=ON
  if [ "$form" = one-thread ]; then tree=build/web-build-one-thread; threads=OFF; fi
  emcmake cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLS_WEB_OUTPUT_DIR="$PWD/build/web" \
    -DBALLS_WEB_THREADS=$threads ${BALLS_WERROR:+-DBALLS_WERROR=$BALLS_WERROR} > "build/web-configure-$form.log" \
    || { cat "build/web-configure-$form.log" >&2; exit 1; }
  cmake --build "$tree" -j "${BALLS_BUILD_JOBS:-$(nproc)}"
done
echo "web.sh: pages in build/web/, ready to copy to any web server (balls-sim for Node.js: node build/web/balls-sim.js --help)"
[ "$serve" -eq 1 ] || exit 0

echo "web.sh: open http://127.0.0.1:$port/ in a browser (Ctrl-C stops the server)"
exec node web/serve.mjs build/web --port "$port"
