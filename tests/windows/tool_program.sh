#!/usr/bin/env bash
# balls-sim.exe as a Windows user meets it, run under wine: Ctrl+C (wine turns SIGINT into the
# console's Ctrl+C event) stops a run with status 130 and leaves no temporary; a file name beyond
# the code page reaches it whole through the wide command line; NUL takes an output; the same
# file named twice in another case is a usage error; the summary keeps its line breaks as bytes.
# Usage: tool_program.sh COMMAND...   e.g. tests/windows/wine-run.sh balls-sim.exe
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND..." >&2
  exit 2
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
failures=0
passed=0
check() {
  if [ "$2" = ok ]; then
    echo "$1: as expected"
    passed=$((passed + 1))
  else
    echo "$1: $2" >&2
    failures=$((failures + 1))
  fi
}

# Ctrl+C while the run goes on: 130, the line, and neither the output nor its temporary.
"$@" --config C --frames 100000 --dump out.csv > summary.txt 2> errors.txt &
run=$!
for _ in $(seq 600); do
  compgen -G 'out.csv.tmp-*' > /dev/null && break
  sleep 0.1
done
if ! compgen -G 'out.csv.tmp-*' > /dev/null; then
  check "Ctrl+C" "no temporary appeared within a minute"
  kill $run 2> /dev/null
  wait $run 2> /dev/null
else
  kill -INT $run
  wait $run
  status=$?
  left=$(ls -A | grep -v -e '^summary.txt$' -e '^errors.txt$' | tr '\n' ' ')
  if [ $status -ne 130 ]; then
    check "Ctrl+C" "status $status, not 130 ($(cat errors.txt))"
  elif [ -n "$left" ]; then
    check "Ctrl+C" "left $left behind"
  elif ! grep -q '^balls-sim: interrupted after [0-9]* frames; nothing written' errors.txt; then
    check "Ctrl+C" "the line was '$(cat errors.txt)'"
  else
    check "Ctrl+C" ok
  fi
fi
rm -f summary.txt errors.txt

# A name in no code page: Zuvoz-ä漢🎱.csv.
name=$'Zuvoz-\xC3\xA4\xE6\xBC\xA2\xF0\x9F\x8E\xB1.csv'
if "$@" --config B --frames 1 --dump "$name" > summary.txt 2> errors.txt && [ -s "$name" ] &&
  head -n 1 "$name" | grep -q .; then
  check "a name beyond the code page" ok
else
  check "a name beyond the code page" "not written under its name: $(ls) $(cat errors.txt)"
fi
rm -f -- "$name" summary.txt errors.txt

# NUL as an output, the summary on standard output with \n alone.
if "$@" --config B --frames 1 --dump NUL > summary.txt 2> errors.txt; then
  if [ -n "$(ls -A | grep -v -e '^summary.txt$' -e '^errors.txt$')" ]; then
    check "NUL" "a file was made: $(ls -A)"
  elif grep -q $'\r' summary.txt || ! grep -q '^world hash: [0-9a-f]*$' summary.txt; then
    check "NUL" "the summary is not in bytes as written: $(od -c summary.txt | head -n 3)"
  else
    check "NUL" ok
  fi
else
  check "NUL" "$(cat errors.txt)"
fi
rm -f summary.txt errors.txt

# The same file by another case (and NUL twice, as /dev/null twice on Linux): refused before
# anything runs (status 2), nothing made.
for pair in "Out.csv OUT.CSV" "new.png NEW.png. " "NUL nul"; do
  read -r first second <<< "$pair"
  "$@" --config B --frames 1 --dump "$first" --picture "$second" > summary.txt 2> errors.txt
  status=$?
  if [ $status -eq 2 ] && grep -q "are the same file" errors.txt && [ -z "$(ls -A | grep -v -e '^summary.txt$' -e '^errors.txt$')" ]; then
    check "$first and $second as the same file" ok
  else
    check "$first and $second as the same file" "status $status: $(cat errors.txt) $(ls -A)"
  fi
  rm -f -- summary.txt errors.txt "$first" "$second"
done

# The dump into the file standard output was redirected to: the dump alone is in it, the summary
# goes to standard error, and the shell's file is the one written.
"$@" --config B --frames 1 --dump redirected.csv > redirected.csv 2> errors.txt
status=$?
if [ $status -eq 0 ] && head -n 1 redirected.csv | grep -q , && ! grep -q 'world hash' redirected.csv &&
  grep -q '^world hash: ' errors.txt && ! grep -q $'\r' redirected.csv; then
  check "the dump into standard output's file" ok
else
  check "the dump into standard output's file" "status $status: $(head -c 300 redirected.csv) / $(cat errors.txt)"
fi

echo "balls-sim.exe: $passed passed, $failures failed"
[ $failures -eq 0 ]
