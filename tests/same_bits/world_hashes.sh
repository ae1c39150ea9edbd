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

# configuration, frames, world hash: one line for each configuration of the table in
# config/build_configuration.hpp (a configuration without its line fails). A deliberate change of
# the simulation's behaviour (or of a script here) changes these: then write the new values here,
# from a GCC build on x86-64, after checking that the change is meant. A configuration's run
# follows its script here (A.script ...), or no input at all where it has none.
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
if [ "$length" = short ]; then pinned=("${short[@]}"); else pinned=("${full[@]}"); fi

# The configurations, from the rows of their table (the rows CMake reads, cmake/configurations.cmake).
table="$scripts/../../config/build_configuration.hpp"
mapfile -t configurations < <(sed -n "s/^ *BuildConfiguration{'\([A-Z]\)',.*/\1/p" "$table")
if [ ${#configurations[@]} -eq 0 ]; then
  echo "world_hashes.sh: no configuration found in $table" >&2
  exit 2
fi
runs=()
for configuration in "${configurations[@]}"; do
  line=""
  for run in "${pinned[@]}"; do
    if [ "${run%% *}" = "$configuration" ]; then line=$run; fi
  done
  if [ -z "$line" ]; then
    # No line of its own: run as many frames as the first line does, to say what hash it gives.
    read -r _ frames _ <<< "${pinned[0]}"
    line="$configuration $frames none"
  fi
  runs+=("$line")
done

failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for run in "${runs[@]}"; do
  read -r configuration frames expected <<< "$run"
  input=()
  if [ -f "$scripts/$configuration.script" ]; then input=(--script "$scripts/$configuration.script"); fi
  summary=$("$@" --config "$configuration" --frames "$frames" "${input[@]}" 2> "$errors")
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
  elif [ "$expected" = none ]; then
    echo "configuration $configuration, $frames frames: world hash $hash, but $0 has no $length line for" \
      "$configuration; write it there once the run is checked" >&2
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
