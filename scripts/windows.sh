#!/usr/bin/env bash
# Builds balls for 64-bit Windows on this machine, with Debian's mingw-w64 GCC: the four programs
# and balls-sim, statically linked, in build/windows/balls-windows-x86_64.zip with a README for
# Windows users and the licences of everything in them. Installs what is missing first.
#   bash scripts/windows.sh            the zip
#   bash scripts/windows.sh --tests    the zip, the tests for Windows and the window test's
#                                      harness (scripts/test.sh windows runs them under wine)
# On the way: the libraries for Windows from Debian's source packages, once
# (build/windows/dependencies, scripts/windows-dependencies.sh), and balls-sim and the icon's tools
# for this machine (build/windows/host), which make the programs' icon.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
[ "${1:-}" = --tests ] && tests=ON
packages=(cmake ninja-build g++ libpng-dev libgif-dev g++-mingw-w64-x86-64-posix dpkg-dev)
[ $tests = ON ] && packages+=(googletest libgtest-dev libsdl2-dev libx11-dev libxtst-dev wine64 xvfb)
bash scripts/install-dependencies.sh "${packages[@]}"
jobs=${BALLS_BUILD_JOBS:-$(nproc)}
werror=${BALLS_WERROR:-ON}

bash scripts/windows-dependencies.sh build/windows/dependencies "$jobs"

# For this machine: the icon's tools, and with the tests the window test's harness, which starts
# the Windows programs through wine (tests/windows/wine-run.sh).
cmake -S . -B build/windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLS_WERROR="$werror" \
  -DBALLS_PROGRAMS=$tests -DBALLS_BUILD_TESTS=$tests -DBALLS_MOVIE=ON \
  -DBALLS_E2E_PROGRAMS="$PWD/build/windows/app" -DBALLS_E2E_LAUNCHER="$PWD/tests/windows/wine-run.sh" > /dev/null
hostTargets=(balls-sim make-icon make-windows-icon)
[ $tests = ON ] && hostTargets+=(e2e_window_tests)
cmake --build build/windows/host -j "$jobs" --target "${hostTargets[@]}"

cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLS_WERROR="$werror" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
  -DBALLS_WINDOWS_PREFIX="$PWD/build/windows/dependencies/prefix" -DBALLS_HOST_BUILD="$PWD/build/windows/host" \
  -DBALLS_BUILD_TESTS=$tests > /dev/null
cmake --build build/windows -j "$jobs" --target all balls_windows_zip
echo "build/windows/balls-windows-x86_64.zip"
