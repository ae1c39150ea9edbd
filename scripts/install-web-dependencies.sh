#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, where they are missing:
# the emscripten toolchain (with its Node.js), and headless Chromium for the tests.
# Usage: bash scripts/install-web-dependencies.sh [--tests]   (--tests: also npm and Chromium)
set -euo pipefail
packages=(cmake ninja-build emscripten)
[ "${1:-}" = --tests ] && packages+=(chromium-headless-shell)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# Node.js and npm by command: a Node.js of another origin that brings its own npm also does (and
# Debian's npm package would conflict with it).
command -v node > /dev/null || missing+=(nodejs)
[ "${1:-}" != --tests ] || command -v npm > /dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
