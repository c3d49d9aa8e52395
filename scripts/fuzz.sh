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
put32() { # file offset value: little-endian, in place
  local v=$(( $3 & 0xFFFFFFFF ))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
    $(((v >> 16) & 255)) $(((v >> 24) & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
make_document() { # file: twelve pages, frames white, a text, an image and a calendar part
  local f=$1 p block
  head -c 186440 /dev/zero >"$f"
  for p in $(seq 0 11); do
    block=$((p * 15532))
    put32 "$f" $((block + 8)) 793
    put32 "$f" $((block + 12)) 1122
    put32 "$f" $((block + 352)) 0xFFFFFF
    put32 "$f" $((block + 356)) 0xFFFFFF
    put32 "$f" $((block + 384)) 4
    put32 "$f" $((block + 15528)) 1
  done
  put32 "$f" 15528 4
  put32 "$f" $((388 + 384)) 1                    # text
  printf 'Pelmora' | dd of="$f" bs=1 seek=$((388 + 16)) conv=notrunc status=none
  put32 "$f" $((776 + 384)) 2                    # image
  printf '/tmp/a.jpg' | dd of="$f" bs=1 seek=$((776 + 16)) conv=notrunc status=none
  put32 "$f" $((1164 + 352)) 5                   # calendar, May 2024
  put32 "$f" $((1164 + 372)) 2024
  put32 "$f" $((1164 + 384)) 3
  put32 "$f" 186384 1                            # A4 page setup
  printf '\x00\x00\x00\x00\x00\x40\x6a\x40\x00\x00\x00\x00\x00\x90\x72\x40' |
    dd of="$f" bs=1 seek=186388 conv=notrunc status=none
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
