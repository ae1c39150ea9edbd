#!/usr/bin/env bash
# Builds the Debian package of a Release build folder into a temporary folder of its own, checks
# its metadata and file list, unpacks it there and runs what it holds: balls-sim on a short run,
# balls-A without a display (its one-line message, status 1), the menu entries and the manual page.
#   bash tests/package/check_package.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check_package: $*" >&2
  exit 1
}

# CPack's own work folder goes under -B too, so the build folder only gains nothing.
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
debs=("$work"/out/balls_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one balls_*.deb, found: ${debs[*]}"
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "balls_${version}_$(dpkg --print-architecture).deb" ] || fail "unexpected file name $(basename "$deb")"

info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = balls ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
# Found by dpkg-shlibdeps from the libraries the programs link; a dependency typed by hand or a
# missing one shows here.
depended=$(sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends")
libraries=(libc6 libstdc++6 libsdl2-2.0-0 libpng16-16)
[ "$(sed -n 's/^BALLS_MOVIE:BOOL=//p' "$build/CMakeCache.txt")" != ON ] || libraries+=(libgif7)
for library in "${libraries[@]}"; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
done
grep -q 'Description: ' <<<"$info" || fail "no Description in: $info"

list=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/balls-sim ./usr/share/man/man1/balls-sim.1.gz ./usr/share/doc/balls/README.md)
for picture in pile.png movie.gif frame-vs-balls.png; do
  expected+=("./usr/share/doc/balls/docs/$picture")
done
configurations=$(sed -n 's/^BALLS_CONFIGURATIONS:STRING=//p' "$build/CMakeCache.txt" | tr ';' ' ')
for configuration in $configurations; do
  expected+=("./usr/bin/balls-$configuration" "./usr/share/applications/balls-$configuration.desktop")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/balls.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$list" || fail "the package lacks $file"
done
unexpected=$(grep -v -e '/$' <<<"$list" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "the package holds files nobody asked for: $unexpected"

root="$work/root"
dpkg-deb -x "$deb" "$root"

# balls-sim from the package: a short run with a dump, a picture and, where built in, a movie.
movie=()
[[ " ${libraries[*]} " != *" libgif7 "* ]] || movie=(--movie "$work/run.gif" --movie-scale 0.25)
"$root/usr/bin/balls-sim" --config A --frames 5 --dump "$work/end.csv" --picture "$work/end.png" "${movie[@]}" \
  >"$work/sim.out" || fail "balls-sim from the package failed: $(cat "$work/sim.out")"
[ ${#movie[@]} -eq 0 ] || [ "$(head -c 6 "$work/run.gif")" = GIF89a ] || fail "run.gif is not a GIF"
grep -qx 'frames run: 5' "$work/sim.out" || fail "balls-sim summary: $(cat "$work/sim.out")"
[ "$(head -c 8 "$work/end.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "end.png is not a PNG"
[ "$(wc -l <"$work/end.csv")" -eq 1452 ] || fail "end.csv does not hold 1450 balls"

# balls-A without a display: one line naming why, status 1.
for configuration in $configurations; do
  [ "$configuration" = A ] || continue
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$root/usr/bin/balls-A" >"$work/a.out" 2>"$work/a.err" || status=$?
  [ "$status" -eq 1 ] || fail "balls-A without a display ended with status $status"
  [ "$(wc -l <"$work/a.err")" -eq 1 ] && grep -q '^balls: cannot open the window: .' "$work/a.err" \
    || fail "balls-A without a display said: $(cat "$work/a.err")"
done

# The menu entries say which configuration and screen size they start.
for configuration in $configurations; do
  entry="$root/usr/share/applications/balls-$configuration.desktop"
  grep -qx "Exec=balls-$configuration" "$entry" || fail "$entry does not start balls-$configuration"
  grep -Eqx "Name=Zuvoz! $configuration \([0-9]+×[0-9]+\)" "$entry" || fail "$entry: $(grep '^Name=' "$entry")"
  grep -qx 'Categories=Game;Simulation;' "$entry" || fail "$entry: $(grep '^Categories=' "$entry")"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
  fi
done
if [[ " $configurations " == *" A "* ]]; then
  grep -qx 'Name=Zuvoz! A (1160×660)' "$root/usr/share/applications/balls-A.desktop" || fail "balls-A.desktop does not name 1160×660"
fi

# The manual page covers what it promises.
manual=$(gzip -dc "$root/usr/share/man/man1/balls-sim.1.gz")
for section in OPTIONS 'SCRIPT LANGUAGE' 'DUMP FORMAT' 'EXIT STATUS'; do
  grep -qx ".SH $section" <<<"$manual" || fail "the manual page has no $section section"
done
if command -v man >/dev/null; then
  man -l "$root/usr/share/man/man1/balls-sim.1.gz" 2>&1 | grep -q -- '--config' || fail "man cannot show the manual page"
fi
echo "check_package: $(basename "$deb") is complete; Depends: $depends"
