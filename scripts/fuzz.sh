#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60).
# Exits non-zero when a target crashes or reports a sanitizer error; the crashing input
# is left in the build folder's artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-fuzz-build}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMORA_FUZZ=ON -DPELMORA_TESTS=OFF -DPELMORA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_document fuzz_tables

work="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$work/document" "$work/tables" "$artifacts"

# Whole-document seeds are made here rather than kept in the repository (186440 bytes each).
# shellcheck source=lib/document.sh
. scripts/lib/document.sh
make_document() { # file: twelve pages, frames white, a text, an image and a calendar part
  local f=$1
  pmr_blank_document "$f"
  pmr_put32 "$f" 15528 4
  pmr_put32 "$f" $((388 + 384)) 1  # text
  pmr_put "$f" $((388 + 16)) 'Pelmora'
  pmr_put32 "$f" $((776 + 384)) 2  # image
  pmr_put "$f" $((776 + 16)) '/tmp/a.jpg'
  pmr_put32 "$f" $((1164 + 352)) 5 # calendar, May 2024
  pmr_put32 "$f" $((1164 + 372)) 2024
  pmr_put32 "$f" $((1164 + 384)) 3
}
[ -f "$work/document/seed.pmr" ] || make_document "$work/document/seed.pmr"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
run() { # target max_len
  local target=$1 max_len=$2
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" "fuzz/corpus/$target"; then
    echo "fuzz_$target failed; inputs in $artifacts" >&2
    status=1
  fi
}
run document 190000
run tables 4096
exit $status
