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
cmake --build "$build" --target fuzz_document fuzz_tables fuzz_picture fuzz_page

work="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$work/document" "$work/tables" "$work/picture" "$work/page" "$artifacts"
# Whole documents are no longer seeds: the document target lays short patches over a
# document of its own, and a 186 KB seed would only slow the fuzzer down.
rm -f "$work/document/seed.pmr"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}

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
run document 2048
run tables 4096
run picture 65536
run page 2048
exit $status
