#!/usr/bin/env bash
# Installs a build folder into a temporary folder of its own (`cmake --install` with DESTDIR) and
# checks what arrives: balls-sim, its manual page and the copyright in every build; in a build
# without the window programs (-DBALLS_PROGRAMS=OFF) those three files and nothing else.
#   bash tests/package/check_install.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check_install: $*" >&2
  exit 1
}

if ! DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
fi
mkdir -p "$work/root"
installed=$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort)
tools=$'usr/bin/balls-sim\nusr/share/doc/balls/copyright\nusr/share/man/man1/balls-sim.1.gz'
for file in $tools; do
  grep -qx "$file" <<<"$installed" || fail "$file is not installed; installed: $(tr '\n' ' ' <<<"$installed")"
done
[ -x "$work/root/usr/bin/balls-sim" ] || fail "usr/bin/balls-sim is not executable"
zcat "$work/root/usr/share/man/man1/balls-sim.1.gz" | grep -q '^\.TH BALLS-SIM 1 ' || fail "balls-sim.1.gz is not its manual page"
cmp -s "$work/root/usr/share/doc/balls/copyright" "$(dirname "$0")/../../packaging/copyright" ||
  fail "usr/share/doc/balls/copyright is not packaging/copyright"
if [ "$(sed -n 's/^BALLS_PROGRAMS:BOOL=//p' "$build/CMakeCache.txt")" = OFF ]; then
  [ "$installed" = "$tools" ] || fail "a build without the programs installs more: $(tr '\n' ' ' <<<"$installed")"
else
  for configuration in $(sed -n 's/^BALLS_CONFIGURATIONS:STRING=//p' "$build/CMakeCache.txt" | tr ';' ' '); do
    grep -qx "usr/bin/balls-$configuration" <<<"$installed" || fail "usr/bin/balls-$configuration is not installed"
  done
fi
echo "check_install: $(wc -l <<<"$installed") files installed as expected"
