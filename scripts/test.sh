#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite in three builds, each in a
# build directory of its own, and checks three more platforms:
#   release  Release with GCC, warnings as errors                      build/release
#   address  AddressSanitizer + UndefinedBehaviorSanitizer, with Clang  build/address
#   thread   ThreadSanitizer, with GCC                                 build/thread
#   web      the browser build (build/web-build and build/web-build-one-thread, pages in
#            build/web): the page server on its own, the pages in headless Chromium and Firefox, Chromium also on a
#            plain static server and from disk, and both WebAssembly balls-sims against the
#            native one (build/release), against the world hashes and in the native one's
#            hostile settings (another user's files, signals, the longest scripts), and a saved
#            replay of a session in both browsers against both balls-sims and the page's own player
#   cross-arm64  balls-sim alone, cross-built for 64-bit Arm (build/cross-arm64) and run under
#            qemu-aarch64: the world hashes of the first 20 frames of each configuration
#   windows  the programs and balls-sim for 64-bit Windows (build/windows, scripts/windows.sh)
#            run under wine: the simulation, engine, contact and tool tests, the world hashes
#            and balls-sim's outputs against this machine's, its file code's Windows forms, and
#            the window test of build/windows/host with wine as the launcher, under Xvfb
# Usage: bash scripts/test.sh [release] [address] [thread] [web] [cross-arm64] [windows]
#        (no argument: all six, in that order)
# Any sanitizer report fails the run. Tests labelled `long` are left out here; run them with
# `ctest --test-dir build/address -L long`. The sanitizer builds also leave out the `stress` label:
# those runs take tens of minutes under them (`ctest --test-dir build/address -L stress` by hand),
# and the random-input runs drive the same code and threads through every path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
bash scripts/check-format.sh

variants=("$@")
[ ${#variants[@]} -gt 0 ] || variants=(release address thread web cross-arm64 windows)
jobs=${BALLS_TEST_JOBS:-$(nproc)}

# A sanitizer report ends the test at once with a non-zero status, whatever the sanitizer.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/thread_sanitizer.supp"

for variant in "${variants[@]}"; do
  if [ "$variant" = web ]; then
    echo "== web build"
    bash scripts/install-web-dependencies.sh --tests
    # The native balls-sim is the reference for the WebAssembly one.
    cmake -S . -B build/release -G Ninja -DBALLS_WERROR=ON -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs" --target balls-sim
    BALLS_WERROR=ON BALLS_BUILD_JOBS=$jobs bash scripts/web.sh --build-only
    # The tests drive the machine's own browsers: nothing may download one.
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    # One file at a time: the page tests watch frames, which a busy machine would slow down.
    node --test tests/web/server.test.mjs
    node --test tests/web/pages.test.mjs
    node --test tests/web/static_host.test.mjs
    node --test tests/web/isolation_worker.test.mjs
    node --test tests/web/firefox.test.mjs
    node --test tests/web/same_bits.test.mjs
    node --test tests/web/balls_sim_node.test.mjs
    node --test tests/web/replays.test.mjs
    continue
  fi
  if [ "$variant" = windows ]; then
    echo "== windows build"
    BALLS_BUILD_JOBS=$jobs bash scripts/windows.sh --tests
    # Under wine, with a prefix of the build's own, whose wineserver runs for the whole stage,
    # started apart from ctest's pipes (one that wine started would inherit them, and ctest
    # would wait for it); the first program run makes the prefix and starts the server.
    export BALLS_WINE_PREFIX=$PWD/build/windows/wine-prefix BALLS_WINESERVER_PERSISTENCE=-p
    rm -rf "$BALLS_WINE_PREFIX"-screen*  # a screen's, left by a program that was killed
    bash tests/windows/wine-run.sh build/windows/tools/balls_sim/balls-sim.exe --help > /dev/null
    status=0
    # Once in some 2 500 runs here a test under wine ended at once (0.01 s) without a word, and the
    # same test passed in every one of the thousands of runs after: a start that wine drops, not the
    # program. A test that fails again on its second run still fails the stage.
    wineRepeat=(--repeat until-pass:2)
    ctest --test-dir build/windows --output-on-failure -j "$jobs" -LE long "${wineRepeat[@]}" || status=1
    # The window test: the Linux harness, with wine as the programs' launcher, beside Xvfb.
    ctest --test-dir build/windows/host --output-on-failure -j "$jobs" -L e2e -LE long "${wineRepeat[@]}" || status=1
    WINEPREFIX=$BALLS_WINE_PREFIX wineserver -k 2> /dev/null || true
    [ $status -eq 0 ] || exit 1
    continue
  fi
  if [ "$variant" = cross-arm64 ]; then
    echo "== cross-arm64 build"
    bash scripts/install-dependencies.sh g++-aarch64-linux-gnu qemu-user
    # Only balls-sim, without the window programs, tests, pictures or movies: the cross root has
    # no SDL2, GoogleTest, libpng or giflib for arm64. Each emulated frame is some seventy times
    # slower and keeps memory for every finished thread, so only the short runs.
    cmake -S . -B build/cross-arm64 -G Ninja -DBALLS_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DBALLS_PROGRAMS=OFF -DBALLS_BUILD_TESTS=OFF -DBALLS_PICTURE=OFF -DBALLS_MOVIE=OFF
    cmake --build build/cross-arm64 -j "$jobs" --target balls-sim balls_install_files
    # What a build without the programs installs: balls-sim, its manual page, the copyright.
    bash tests/package/check_install.sh build/cross-arm64
    bash tests/same_bits/world_hashes.sh short qemu-aarch64 -L /usr/aarch64-linux-gnu build/cross-arm64/tools/balls_sim/balls-sim
    continue
  fi
  # The address build is Clang's, so that CI builds with both compilers. The thread build stays
  # GCC's: Clang's static ThreadSanitizer runtime defines operator new itself and so cannot link
  # the allocation counter that the allocation tests put in.
  case "$variant" in
    release) options=(-DCMAKE_BUILD_TYPE=Release) ;;
    address) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLS_SANITIZE=address -DCMAKE_CXX_COMPILER=clang++) ;;
    thread) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLS_SANITIZE=thread) ;;
    *) echo "test.sh: unknown build '$variant' (use release, address, thread, web, cross-arm64 or windows)" >&2; exit 2 ;;
  esac
  echo "== $variant build"
  cmake -S . -B "build/$variant" -G Ninja -DBALLS_WERROR=ON "${options[@]}"
  cmake --build "build/$variant" -j "$jobs"
  excluded=long
  [ "$variant" = release ] || excluded='long|stress'
  ctest --test-dir "build/$variant" --output-on-failure -j "$jobs" -LE "$excluded"
done
