#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, where they are missing:
# the emscripten toolchain (with its Node.js), and headless Chromium and Firefox for the tests.
# Usage: bash scripts/install-web-dependencies.sh [--tests]   (--tests: also npm, Chromium, Firefox)
set -euo pipefail
packages=(cmake ninja-build emscripten)
[ "${1:-}" = --tests ] && packages+=(chromium-headless-shell firefox-esr)
# Node.js and npm by command: a Node.js of another origin that brings its own npm also does (and
# Debian's npm package would conflict with it).
command -v node > /dev/null || packages+=(nodejs)
[ "${1:-}" != --tests ] || command -v npm > /dev/null || packages+=(npm)
exec bash "$(dirname "$0")/install-dependencies.sh" "${packages[@]}"
