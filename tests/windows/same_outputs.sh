#!/usr/bin/env bash
# balls-sim for Windows against balls-sim for this machine: the same dump, picture and movie,
# byte for byte, and the same world hash, from the fixed scripts of the world hashes
# (tests/same_bits) and the example script.
# Usage: same_outputs.sh short|full NATIVE-BALLS-SIM COMMAND...
#   short  the first 20 frames of each fixed script and 95 of the example, to its first heavy
#          ball (the default tier: under wine every frame is slow, each thread start some twenty
#          times a Linux one)
#   full   the whole runs
#   COMMAND how to start the Windows balls-sim, e.g. tests/windows/wine-run.sh balls-sim.exe
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
length=${1:-}
native=${2:-}
shift 2 || true
if [[ ! "$length" =~ ^(short|full)$ || -z "$native" || $# -eq 0 ]]; then
  echo "usage: $0 short|full NATIVE-BALLS-SIM COMMAND..." >&2
  exit 2
fi

# configuration, frames (short, full), script
runs=(
  "A 20 300 $root/tests/same_bits/A.script"
  "B 20 300 $root/tests/same_bits/B.script"
  "C 20 200 $root/tests/same_bits/C.script"
  "D 20 300 $root/tests/same_bits/D.script"
  "B 95 300 $root/tools/balls_sim/examples/grab-pull-flick.script"
)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failures=0
passed=0
for run in "${runs[@]}"; do
  read -r configuration short full script <<< "$run"
  frames=$short
  [ "$length" = full ] && frames=$full
  name="$configuration $(basename "$script"), $frames frames"
  for side in native windows; do
    mkdir -p "$folder/$side"
    if [ $side = native ]; then command=("$native"); else command=("$@"); fi
    # The Windows program is given names in its own form: its folder as wine shows it (Z: is /).
    out=$folder/$side
    [ $side = windows ] && out="Z:${folder//\//\\}\\$side"
    "${command[@]}" --config "$configuration" --frames "$frames" --script "$script" --movie-every 5 \
      --dump "$out/dump.csv" --picture "$out/picture.png" --movie "$out/movie.gif" \
      > "$folder/$side/summary.txt" 2> "$folder/$side/errors.txt"
    echo $? > "$folder/$side/status"
  done
  bad=""
  for file in status dump.csv picture.png movie.gif; do
    cmp -s "$folder/native/$file" "$folder/windows/$file" || bad="$bad $file"
  done
  for line in "world hash" "frames run" "multiply-add"; do
    [ "$(grep "^$line: " "$folder/native/summary.txt")" = "$(grep "^$line: " "$folder/windows/summary.txt")" ] ||
      bad="$bad '$line'"
  done
  grep -q $'\r' "$folder/windows/summary.txt" && bad="$bad line-breaks-of-the-summary"
  if [ -n "$bad" ] || [ "$(cat "$folder/native/status")" != 0 ]; then
    echo "$name: differs in$bad (status native $(cat "$folder/native/status"), windows $(cat "$folder/windows/status"))" >&2
    cat "$folder/windows/errors.txt" >&2
    failures=$((failures + 1))
  else
    echo "$name: the same dump, picture, movie and world hash"
    passed=$((passed + 1))
  fi
  rm -rf "$folder/native" "$folder/windows"
done
echo "same outputs: $passed passed, $failures failed"
[ $failures -eq 0 ]
