#!/usr/bin/env bash
# Builds the libraries the Windows programs link, for 64-bit Windows with Debian's mingw-w64 GCC
# (posix threads), from Debian's own source packages: SDL2, zlib, libpng, giflib, and GoogleTest
# from /usr/src/googletest for the tests. Static libraries only, installed into PREFIX
# (include/, lib/, lib/cmake/), each package once: a package whose stamp is there is not built
# again, so a second run takes no time and a fresh clone builds them all.
# The sources come through `apt-get source` with a sources list, lists and cache of this build's
# own (the machine's deb lines as deb-src lines), so the machine's apt configuration, lists and
# cache stay as they are.
# Usage: windows-dependencies.sh FOLDER JOBS   (the cache: FOLDER/prefix is the prefix)
set -euo pipefail
folder=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-2}
prefix=$folder/prefix
sources=$folder/sources
apt=$folder/apt
host=x86_64-w64-mingw32
cc=$host-gcc-posix
toolchain=$(cd "$(dirname "$0")/.." && pwd)/cmake/x86_64-w64-mingw32.cmake
mkdir -p "$prefix/include" "$prefix/lib" "$sources"

# Debian's source package and the stamp that says it is built.
packages=(libsdl2 zlib libpng1.6 giflib googletest)
missing=()
for package in "${packages[@]}"; do
  [ -f "$prefix/built-$package" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Only Debian's entries of the machine's own lists (deb822 .sources files and sources.list), made
# into source entries.
aptOptions=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State=$apt/state" -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
  -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root")
fetchSources() {
  mkdir -p "$apt/sources.list.d" "$apt/state" "$apt/lists/partial" "$apt/cache/archives/partial"
  : > "$apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list"
  fi
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && /Types:[^\n]*(^| )deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$list" > "$apt/sources.list.d/$(basename "$list")"
  done
  apt-get "${aptOptions[@]}" -qq update
}

# Unpacks the named Debian source package (with Debian's patches applied) into sources/, once.
unpacked() {
  local package=$1
  local found
  found=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$found" ]; then
    (cd "$sources" && apt-get "${aptOptions[@]}" -qq source "$package" > /dev/null)
    found=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$found"
}

cmakeBuild() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBALLS_WINDOWS_PREFIX="$prefix" -Wno-dev "$@" \
    > "$build.log"
  cmake --build "$build" -j "$jobs" >> "$build.log"
  cmake --install "$build" >> "$build.log"
}

needs() { [ ! -f "$prefix/built-$1" ]; }
built() { touch "$prefix/built-$1"; }

if [ "${missing[*]}" != googletest ]; then fetchSources; fi

# Library builds of a few C files: compiled side by side and put in one archive.
archive() {
  local source=$1 library=$2
  shift 2
  local objects=$folder/$library-build
  mkdir -p "$objects"
  for file in "$@"; do
    "$cc" -O2 -c "$source/$file.c" -o "$objects/$file.o" &
  done
  wait
  rm -f "$prefix/lib/lib$library.a"
  "$host-ar" rcs "$prefix/lib/lib$library.a" "$objects"/*.o
}

if needs zlib; then
  # Debian's zlib source leaves out the Windows makefiles: its library is fifteen C files.
  source=$(unpacked zlib zlib)
  archive "$source" z adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil
  cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
  mkdir -p "$prefix/licences" && cp "$source/debian/copyright" "$prefix/licences/zlib.txt"
  built zlib
fi

if needs libpng1.6; then
  source=$(unpacked libpng1.6 libpng1.6)
  cmakeBuild "$source" "$folder/libpng-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  mkdir -p "$prefix/licences" && cp "$source/LICENSE" "$prefix/licences/libpng.txt"
  built libpng1.6
fi

if needs giflib; then
  # giflib has a Makefile for Unix only: its library is eight C files.
  source=$(unpacked giflib giflib)
  archive "$source" gif dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize
  cp "$source/gif_lib.h" "$prefix/include/"
  mkdir -p "$prefix/licences" && cp "$source/COPYING" "$prefix/licences/giflib.txt"
  built giflib
fi

if needs libsdl2; then
  # Only what the programs use: the video, its events and timers. No sound, joysticks or sensors.
  source=$(unpacked libsdl2 libsdl2)
  cmakeBuild "$source" "$folder/sdl2-build" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  mkdir -p "$prefix/licences" && cp "$source/LICENSE.txt" "$prefix/licences/SDL2.txt"
  built libsdl2
fi

if needs googletest; then
  cmakeBuild /usr/src/googletest "$folder/googletest-build" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -Dgtest_force_shared_crt=ON
  built googletest
fi
