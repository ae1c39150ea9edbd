#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, where they are missing:
# the emscripten toolchain (with its Node.js), and headless Chromium and Firefox for the tests.
# Usage: bash scripts/install-web-dependencies.sh [--tests | --bench]
#   --tests  also npm, headless Chromium and Firefox (the page tests)
#   --bench  also npm, headless Chromium and Firefox (scripts/web-bench.sh)
set -euo pipefail
packages=(cmake ninja-build emscripten)
case "${1:-}" in
  --tests) packages+=(chromium-headless-shell firefox-esr) ;;
  --bench) packages+=(chromium-headless-shell firefox-esr) ;;
  "") ;;
  *) echo "install-web-dependencies.sh: unknown option '$1' (use --tests or --bench)" >&2; exit 2 ;;
esac
# Node.js and npm by command: a Node.js of another origin that brings its own npm also does (and
# Debian's npm package would conflict with it).
command -v node > /dev/null || packages+=(nodejs)
[ -z "${1:-}" ] || command -v npm > /dev/null || packages+=(npm)
exec bash "$(dirname "$0")/install-dependencies.sh" "${packages[@]}"
