# Writing small Pelmora documents from bash, for scripts that need a .pmr to work on.
# Source this file; offsets are those of the document file layout.

# pmr_put FILE OFFSET BYTES: writes printf-escaped BYTES at OFFSET, in place.
pmr_put() { printf '%b' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# pmr_put32 FILE OFFSET VALUE: a little-endian 32-bit integer.
pmr_put32() {
  local v=$(($3 & 0xFFFFFFFF))
  pmr_put "$1" "$2" "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
    $(((v >> 16) & 255)) $(((v >> 24) & 255)))"
}

# pmr_blank_document FILE: twelve pages holding only white 793 x 1122 frames, A4, no
# margins. Parts are added by the caller, who also raises the page's count at
# page * 15532 + 15528.
pmr_blank_document() {
  local f=$1 p block
  head -c 186440 /dev/zero >"$f"
  for p in $(seq 0 11); do
    block=$((p * 15532))
    pmr_put32 "$f" $((block + 8)) 793
    pmr_put32 "$f" $((block + 12)) 1122
    pmr_put32 "$f" $((block + 352)) 0xFFFFFF
    pmr_put32 "$f" $((block + 356)) 0xFFFFFF
    pmr_put32 "$f" $((block + 384)) 4
    pmr_put32 "$f" $((block + 15528)) 1
  done
  pmr_put32 "$f" 186384 1 # paper row 1, 210.0 x 297.0 mm
  pmr_put "$f" 186388 '\x00\x00\x00\x00\x00\x40\x6a\x40\x00\x00\x00\x00\x00\x90\x72\x40'
}
