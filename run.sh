#!/usr/bin/env bash
# Installs what is missing, builds Pelmora and starts it. A document named on the
# command line is opened at start.
set -euo pipefail
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pelmora
exec ./build/pelmora "${args[@]}"
