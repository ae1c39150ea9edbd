#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it: configuration A, or the one named.
set -euo pipefail
cd "$(dirname "$0")/.."
configuration=${1:-A}
bash scripts/install-dependencies.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target "balls-$configuration"
exec "build/release/app/balls-$configuration"
