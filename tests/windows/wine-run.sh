#!/usr/bin/env bash
# Runs a Windows program of the build under wine64, as qemu-aarch64 runs the arm64 build: the
# launcher of the Windows build's tests (the toolchain file's emulator) and of the window tests.
#   wine-run.sh PROGRAM.exe ARGUMENTS...
# The prefix (wine's C: drive and registry) is the build's own, BALLS_WINE_PREFIX (made on first
# use, under a lock, as several tests may start at once); a program that opens a window gets a
# prefix of its own per X screen (a copy of that one, removed when the program ends), since wine's
# desktop process belongs to a prefix and to the display it was started on. The prefix's
# wineserver is started apart from the caller's pipes: one started by wine itself would inherit
# them, and a test runner that waits for its child's output to end would wait for the server too.
# The status is the program's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${BALLS_WINE_PREFIX:-$here/../../build/windows/wine-prefix}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

prepare() {
  local prefix=$1
  mkdir -p "$(dirname "$prefix")"
  exec 9> "$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.ready" ]; then
    rm -rf "$prefix"
    if [ -n "${2:-}" ] && [ -f "$2/.ready" ]; then
      # Wine's own DLLs (some 600 MB) are only read: linked, not copied. The registry, which wine
      # rewrites, is the copy's own.
      cp -al "$2" "$prefix"
      for registry in "$prefix"/*.reg; do cp --remove-destination "$2/$(basename "$registry")" "$registry"; done
    else
      WINEPREFIX=$prefix setsid -w wineboot -i < /dev/null > /dev/null 2>&1
      WINEPREFIX=$prefix wineserver -w
    fi
    touch "$prefix/.ready"
  fi
  flock -u 9
  exec 9>&-
}

prepare "$base"
prefix=$base
if [ -n "${DISPLAY:-}" ]; then
  # Named after the screen and this run: tests may run programs on the same screen at once.
  screen=${DISPLAY//[^0-9A-Za-z]/_}
  prefix=$base-screen$screen-$$
  prepare "$prefix" "$base"
fi
export WINEPREFIX=$prefix
# It goes into the background by itself once it listens; 2 says one is there already. It stays
# for 5 s after its last program; the build's prefix's as long as BALLS_WINESERVER_PERSISTENCE
# says (-p: until it is told to end, wineserver -k, as scripts/test.sh does after its run).
persistence=-p5
[ "$prefix" = "$base" ] && persistence=${BALLS_WINESERVER_PERSISTENCE:--p5}
setsid -w wineserver "$persistence" < /dev/null > /dev/null 2>&1 || true
if [ "$prefix" = "$base" ]; then exec "$wine" "$@"; fi
# A screen's prefix goes with its program: the next screen of that number is another one.
"$wine" "$@" &
program=$!
trap 'kill -TERM $program 2> /dev/null' TERM INT HUP
status=0
wait $program || status=$?
# A signal passed on ends the wait early: the status is the program's, once it has ended.
while kill -0 $program 2> /dev/null; do wait $program || status=$?; done
wineserver -k 2> /dev/null || true
rm -rf "$prefix" "$prefix.lock"
exit $status
