#!/usr/bin/env bash
# The world hash after each configuration's fixed run (tests/same_bits/A.script ... D.script),
# against the hashes written below, and the multiply-add line of the same summary. Every build
# (GCC and Clang on x86-64, WebAssembly, GCC for arm64) must give these bits.
# Usage: world_hashes.sh short|full COMMAND...
#   short  the first 20 frames of each run (for emulators, where every frame is slow)
#   full   the whole runs, a few hundred frames, until the field lies in a pile
#   COMMAND how to start balls-sim, e.g. build/release/tools/balls_sim/balls-sim,
#           node build/web/balls-sim.js or qemu-aarch64 -L /usr/aarch64-linux-gnu balls-sim
set -uo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
length=${1:-}
shift || true
if [[ ! "$length" =~ ^(short|full)$ || $# -eq 0 ]]; then
  echo "usage: $0 short|full COMMAND..." >&2
  exit 2
fi

# configuration, frames, world hash. A deliberate change of the simulation's behaviour (or of a
# script here) changes these: then write the new values here, from a GCC build on x86-64, after
# checking that the change is meant.
short=(
  "A 20 22783b595b58cdcf"
  "B 20 ab18dc882fbc8baf"
  "C 20 8eaebd68f190687f"
  "D 20 0a0dfc145f068f0b"
)
full=(
  "A 300 6b08915ea8fdf2eb"
  "B 300 7d9eb4330035fc9b"
  "C 200 a62c7166ee2eaa38"
  "D 300 4b07315d8ed18de4"
)
if [ "$length" = short ]; then runs=("${short[@]}"); else runs=("${full[@]}"); fi

failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for run in "${runs[@]}"; do
  read -r configuration frames expected <<< "$run"
  summary=$("$@" --config "$configuration" --frames "$frames" --script "$scripts/$configuration.script" 2> "$errors")
  status=$?
  hash=$(sed -n 's/^world hash: //p' <<< "$summary")
  multiplyAdd=$(sed -n 's/^multiply-add: //p' <<< "$summary")
  if [ $status -ne 0 ]; then
    echo "configuration $configuration, $frames frames: balls-sim ended with status $status" >&2
    cat "$errors" >&2
    failures=$((failures + 1))
  elif [ -z "$multiplyAdd" ] || [ -z "$hash" ]; then
    echo "configuration $configuration: balls-sim's summary has no world hash or multiply-add line" >&2
    failures=$((failures + 1))
  elif [[ "$multiplyAdd" != "rounded twice "* ]]; then
    echo "configuration $configuration: this build fuses a * b + c into one rounding (multiply-add: $multiplyAdd)," \
      "so it was compiled without -ffp-contract=off or with fast-math, and its bits are not the simulation's" >&2
    failures=$((failures + 1))
  elif [ "$hash" != "$expected" ]; then
    echo "configuration $configuration, $frames frames: world hash $hash, expected $expected. This build computes" \
      "other bits than the reference one; if the simulation's behaviour was changed on purpose, the constants in" \
      "$0 must be changed with it" >&2
    failures=$((failures + 1))
  else
    echo "configuration $configuration, $frames frames: world hash $hash as expected"
  fi
done
echo "world hashes: $((${#runs[@]} - failures)) passed, $failures failed"
[ $failures -eq 0 ]
