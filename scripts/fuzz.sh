#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60).
# With FUZZ_SEED set, each target instead runs a fixed number of inputs from that seed
# (at most FUZZ_SECONDS × 3 seconds), so a run can be repeated exactly: CI uses this, and
# exploring with fresh random inputs is left to runs without a seed.
# Exits non-zero when a target crashes or reports a sanitizer error; the crashing input
# is left in the build folder's artifacts/, and the end of the output names the target
# and its error lines.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-fuzz-build}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMORA_FUZZ=ON -DPELMORA_TESTS=OFF -DPELMORA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_document fuzz_tables fuzz_picture fuzz_page fuzz_exif fuzz_icalendar fuzz_heif fuzz_webp fuzz_tiff

work="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$work/document" "$work/tables" "$work/picture" "$work/page" "$work/exif" "$work/icalendar" "$work/heif" "$work/webp" "$work/tiff" "$artifacts"
# Whole documents are no longer seeds: the document target lays short patches over a
# document of its own, and a 186 KB seed would only slow the fuzzer down.
rm -f "$work/document/seed.pmr"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}

status=0
failures=""
run() { # target max_len runs-with-a-seed
  local target=$1 max_len=$2 runs=$3 limits
  local log="$build/fuzz_$target.log"
  if [ -n "${FUZZ_SEED:-}" ]; then
    limits=(-seed="$FUZZ_SEED" -runs="$runs" -max_total_time=$((seconds * 3)))
    echo "== $target: $runs inputs from seed $FUZZ_SEED"
  else
    limits=(-max_total_time="$seconds")
    echo "== $target: ${seconds}s"
  fi
  if ! "$build/fuzz/fuzz_$target" "${limits[@]}" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" "fuzz/corpus/$target" 2>&1 | tee "$log"; then
    echo "fuzz_$target failed; inputs in $artifacts" >&2
    failures+="fuzz_$target:"$'\n'"$(grep -E 'ERROR|SUMMARY|runtime error|deadly|Test unit written' "$log" | head -20)"$'\n'
    status=1
  fi
}
# The seeded counts take about FUZZ_SECONDS=30 on a two-core machine.
run document 2048 15000
run tables 4096 60000
run picture 65536 600000
run page 2048 6000
run exif 4096 60000
run icalendar 4096 1500
run heif 16384 3000
run webp 16384 60000
run tiff 16384 30000
if [ "$status" -ne 0 ]; then
  echo "== fuzzing found faults:" >&2
  printf '%s' "$failures" >&2
fi
exit $status
