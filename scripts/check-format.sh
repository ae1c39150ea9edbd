#!/usr/bin/env bash
# Fails, naming the files, where a tracked C++ source differs from what clang-format makes of it.
# Usage: bash scripts/check-format.sh        (bash scripts/check-format.sh --fix formats them)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || bash scripts/install-dependencies.sh clang-format
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
unformatted=()
for source in "${sources[@]}"; do
  clang-format --dry-run --Werror "$source" 2> /dev/null || unformatted+=("$source")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: not formatted (bash scripts/check-format.sh --fix): ${unformatted[*]}" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} sources formatted"
