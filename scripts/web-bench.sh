#!/usr/bin/env bash
# The browser against the desktop: builds the native balls-sim and the pages, then times every
# configuration in headless Chromium and Firefox and natively on the settled pile, in the same
# run: each page in the form a user gets (the page chooses by itself) and in both forms forced
# (?threads=on, ?threads=off); and the thread starts of a sub-step apart from the code
# (bench/thread_starts). A line per page as it goes; the tables go to
# build/web-bench/web-vs-native.md, and to the tracked bench/results/web-vs-native.md only with
# --update-results. Pinned to cores (taskset) the browsers and balls-sim share them.
# Usage: bash scripts/web-bench.sh [--update-results] [--prerun N] [--timed M] [--browsers chromium,firefox]
#        [--forms user,workers,one-thread] [--configurations ABCD]
set -euo pipefail
cd "$(dirname "$0")/.."
update=0
arguments=()
for argument in "$@"; do
  if [ "$argument" = --update-results ]; then update=1; else arguments+=("$argument"); fi
done

# What this needs and no more: the native balls-sim without a window, pictures or movies, the
# browser build, Node.js with npm, headless Chromium and Firefox.
bash scripts/install-dependencies.sh cmake ninja-build g++
bash scripts/install-web-dependencies.sh --bench
jobs=${BALLS_BUILD_JOBS:-$(nproc)}
out=build/web-bench
mkdir -p "$out/site"
echo "web-bench: building the native balls-sim ($out/native)"
cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLS_PROGRAMS=OFF -DBALLS_BUILD_TESTS=OFF -DBALLS_PICTURE=OFF -DBALLS_MOVIE=OFF > "$out/native-configure.log" \
  || { cat "$out/native-configure.log" >&2; exit 1; }
cmake --build "$out/native" -j "$jobs" --target balls-sim > "$out/native-build.log" || { cat "$out/native-build.log" >&2; exit 1; }
echo "web-bench: building the pages (build/web)"
BALLS_BUILD_JOBS=$jobs bash scripts/web.sh --build-only > "$out/web-build.log" || { cat "$out/web-build.log" >&2; exit 1; }
echo "web-bench: building the thread-start measure for both ($out)"
g++ -O2 -std=c++20 -pthread bench/thread_starts/thread_starts.cpp -o "$out/thread-starts"
NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs em++ -O2 -std=c++20 -pthread -sENVIRONMENT=web,worker -sPTHREAD_POOL_SIZE=8 \
  bench/thread_starts/thread_starts.cpp -o "$out/site/thread-starts.js"
cp bench/thread_starts/thread_starts.html "$out/site/"
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

table=("--table" "$out/web-vs-native.md")
[ "$update" -eq 0 ] || table+=("--table" bench/results/web-vs-native.md)
BALLS_NATIVE_SIM="$out/native/tools/balls_sim/balls-sim" node bench/web_vs_native.mjs "${table[@]}" \
  --thread-starts "$out" "${arguments[@]+"${arguments[@]}"}" --browsers chromium,firefox
