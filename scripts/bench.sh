#!/usr/bin/env bash
# Builds and runs the benchmarks (Release): frame and pass timings of every configuration on the
# starting field, the settled pile, the pile with heavy balls and an empty ball list; the fast
# contact pass against the double loop; the frame time against the ball count and its plot.
# Writes bench/results/table.md, bench/results/benchmarks.txt, bench/results/frame-vs-balls.dat
# and docs/frame-vs-balls.png. The worlds are cached in build/bench/cache for the same executable.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Frame/A).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
if ! command -v gnuplot > /dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends gnuplot-nox
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLS_BUILD_BENCHMARKS=ON -DBALLS_BUILD_TESTS=OFF
cmake --build build/bench -j "$(nproc)" --target balls_bench
mkdir -p build/bench/cache bench/results docs
build/bench/bench/balls_bench --cache=build/bench/cache --table=bench/results/table.md \
  --sweep=bench/results/frame-vs-balls.dat "$@" | tee bench/results/benchmarks.txt
# The sweep's blocks start with "# configuration X", in the table's order.
configurations=$(sed -n 's/^# configuration //p' bench/results/frame-vs-balls.dat | tr '\n' ' ')
gnuplot -e "configurations='${configurations% }'" bench/frame_vs_balls.gp
echo "table: bench/results/table.md, plot: docs/frame-vs-balls.png"
