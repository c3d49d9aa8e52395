#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format 14 makes of it
# with the committed .clang-format, and names the files. `--fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$FORMAT" ]; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if ! "$FORMAT" --version | grep -q "version 14\."; then
  echo "$FORMAT is not clang-format 14: $("$FORMAT" --version)" >&2
  exit 1
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$FORMAT" -i "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f" >&2
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "run scripts/check-format.sh --fix" >&2
fi
exit "$status"
