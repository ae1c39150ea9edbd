#!/usr/bin/env bash
# Builds the Debian package of a Release build folder into a temporary folder of its own, checks
# its metadata and file list, runs lintian on it (no error, no warning), unpacks it there and runs
# what it holds: balls-sim on a short run, balls-A without a display (its one-line message,
# status 1), the menu entries and the manual pages.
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
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
maintainer=$(sed -n 's/^BALLS_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)', the build's is '$maintainer'"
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

# Debian's own checks of a binary package: files, fields, copyright, changelog, manual pages,
# hardening of the programs. Any error or warning fails; the informational tags are left to
# whoever wants them (`lintian -I`).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-dependencies.sh installs it)"
lint=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || fail "lintian finds errors or warnings: $lint"
lint=$(grep -v '^running with root privileges' <<<"$lint" || true)
[ -z "$lint" ] || fail "lintian says: $lint"

list=$(dpkg-deb -c "$deb" | awk '{print $NF}')
source=$(sed -n 's/^balls_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
expected=(./usr/bin/balls-sim ./usr/share/man/man1/balls-sim.1.gz ./usr/share/doc/balls/README.md
  ./usr/share/doc/balls/copyright ./usr/share/doc/balls/changelog.gz)
# The manual's pages beside README, with every picture they show.
for page in "$source"/docs/*.md "$source"/docs/*.png "$source"/docs/*.gif; do
  expected+=("./usr/share/doc/balls/docs/$(basename "$page")")
done
configurations=$(sed -n 's/^BALLS_CONFIGURATIONS:STRING=//p' "$build/CMakeCache.txt" | tr ';' ' ')
for configuration in $configurations; do
  expected+=("./usr/bin/balls-$configuration" "./usr/share/applications/balls-$configuration.desktop"
    "./usr/share/man/man1/balls-$configuration.1.gz")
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

# The manual pages cover what they promise, and are dated by the changelog's newest entry.
released=$(gzip -dc "$root/usr/share/doc/balls/changelog.gz" | sed -n 's/^ -- .*>  [A-Z][a-z]*, \(.*\) [0-9:]* [-+][0-9]*$/\1/p' | head -1)
[ -n "$released" ] || fail "the changelog's newest entry has no date"
released=$(date -u -d "$released" +%F)
manual=$(gzip -dc "$root/usr/share/man/man1/balls-sim.1.gz")
for section in OPTIONS 'SCRIPT LANGUAGE' 'DUMP FORMAT' 'EXIT STATUS'; do
  grep -qx ".SH $section" <<<"$manual" || fail "the manual page has no $section section"
done
grep -qx ".TH BALLS-SIM 1 \"$released\" \"balls $version\" \"User Commands\"" <<<"$manual" \
  || fail "balls-sim(1) is headed $(head -1 <<<"$manual")"
for configuration in $configurations; do
  manual=$(gzip -dc "$root/usr/share/man/man1/balls-$configuration.1.gz")
  grep -qx ".TH BALLS-$configuration 1 \"$released\" \"balls $version\" \"User Commands\"" <<<"$manual" \
    || fail "balls-$configuration(1) is headed $(head -1 <<<"$manual")"
  for section in NAME SYNOPSIS CONTROLS 'EXIT STATUS'; do
    grep -qx ".SH $section" <<<"$manual" || fail "balls-$configuration(1) has no $section section"
  done
  grep -q "^balls-$configuration \\\\- .*configuration $configuration)$" <<<"$manual" \
    || fail "balls-$configuration(1) does not name its configuration"
done
if command -v man >/dev/null; then
  man -l "$root/usr/share/man/man1/balls-sim.1.gz" 2>&1 | grep -q -- '--config' || fail "man cannot show the manual page"
  for configuration in $configurations; do
    man -l "$root/usr/share/man/man1/balls-$configuration.1.gz" 2>&1 | grep -q 'Esc' \
      || fail "man cannot show balls-$configuration(1)"
  done
fi
echo "check_package: $(basename "$deb") is complete; Depends: $depends"
