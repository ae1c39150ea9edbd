#!/usr/bin/env bash
# Remakes the pictures at the top of README.md from balls-sim runs: docs/pile.png (the settled
# pile of A with three heavy balls) and docs/movie.gif (B's field falling and a heavy ball landing,
# at half size, every third frame). Builds balls-sim in build/release first if needed.
# Usage: bash scripts/make-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
if [ ! -x "$build/tools/balls_sim/balls-sim" ]; then
  bash scripts/install-dependencies.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target balls-sim
sim="$build/tools/balls_sim/balls-sim"

"$sim" --config A --frames 1500 --script docs/pictures/pile.script --picture docs/pile.png >/dev/null
"$sim" --config B --frames 360 --script docs/pictures/movie.script \
  --movie docs/movie.gif --movie-every 3 --movie-scale 0.5 >/dev/null
ls -l docs/pile.png docs/movie.gif
