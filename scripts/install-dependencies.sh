#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing; given
# package names, those instead (scripts/install-web-dependencies.sh does that).
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libsdl2-dev libgtest-dev libbenchmark-dev libpng-dev xvfb xdotool x11-utils imagemagick libx11-dev libxtst-dev libgif-dev dpkg-dev desktop-file-utils lintian clang-format)
[ $# -eq 0 ] || packages=("$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
