#!/usr/bin/env bash
# Runs a Windows program of the build under wine64, as qemu-aarch64 runs the arm64 build: the
# launcher of the Windows build's tests (the toolchain file's emulator) and of the window tests.
#   wine-run.sh PROGRAM.exe ARGUMENTS...
# The prefix (wine's C: drive and registry) is the build's own, BALLS_WINE_PREFIX (made on first
# use, under a lock, as several tests may start at once); a program that opens a window gets a
# prefix of its own per X screen (a copy of that one), since wine's desktop process belongs to a
# prefix and to the display it was started on. The prefix's wineserver is started apart from the
# caller's pipes: one started by wine itself would inherit them, and a test runner that waits for
# its child's output to end would wait for the server too. The status is the program's.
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
      cp -a "$2" "$prefix"
    else
      WINEPREFIX=$prefix setsid wineboot -i < /dev/null > /dev/null 2>&1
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
  screen=${DISPLAY//[^0-9A-Za-z]/_}
  prefix=$base-screen$screen
  prepare "$prefix" "$base"
fi
export WINEPREFIX=$prefix
(setsid wineserver -p5 < /dev/null > /dev/null 2>&1 &)
exec "$wine" "$@"
