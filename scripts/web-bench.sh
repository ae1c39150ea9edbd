#!/usr/bin/env bash
# The browser against the desktop: builds the native balls-sim and the pages, then times every
# configuration in headless Chromium and natively on the settled pile, in the same run.
# Writes bench/results/web-vs-native.md. Extra arguments go to bench/web_vs_native.mjs
# (--prerun N, --timed M).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
bash scripts/install-web-dependencies.sh --tests
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target balls-sim
bash scripts/web.sh --build-only
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
mkdir -p bench/results
node bench/web_vs_native.mjs --table bench/results/web-vs-native.md "$@"
