#!/usr/bin/env bash
# Installs a finished build into a fresh temporary prefix and checks that the result is
# a working, self-contained installation: the program folder, the command links, the
# desktop entry, the MIME type, the icons, the man pages, the thumbnailer entry, and an
# exporter that runs from its link and reads the tables beside it. Then installs the
# system layout (--component system, as the Debian package holds it) into another prefix
# and checks that its programs find the shared files in ../share/pelmora. Needs no root and writes nothing outside its temporary
# folder (the build's install_manifest.txt is put back as it was).
#
#   scripts/check-install.sh BUILD_DIR
#
# Exit status: 0 when every check passed, 1 when one failed, 2 for bad arguments.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/cmake_install.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built Pelmora build folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/document.sh
. "$source_dir/scripts/lib/document.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-install.XXXXXX") || exit 2
# Tables in the caller's own configuration folder would be read first; keep them out.
export XDG_CONFIG_HOME="$work/config"
prefix="$work/prefix"
manifest="$build/install_manifest.txt"
had_manifest=0
if [ -e "$manifest" ]; then
  cp -p "$manifest" "$work/install_manifest.saved" && had_manifest=1
fi
restore() {
  if [ "$had_manifest" = 1 ]; then
    cp -p "$work/install_manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$work"
}
trap restore EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok   - $*"; }
fail() { failed=$((failed + 1)); echo "FAIL - $*"; }
skip() { echo "skip - $*"; }
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
  local b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1" 2>/dev/null)
  [ ${#b[@]} -eq 8 ] || return 1
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
png_is() { [ "$(png_size "$1")" = "$2" ]; }
link_to() { [ -L "$1" ] && [ "$(readlink -f "$1")" = "$(readlink -f "$2")" ]; }
has_lines() { # has_lines FILE LINE...: every LINE is a whole line of FILE
  local file=$1 line
  shift
  for line; do grep -qxF -- "$line" "$file" || return 1; done
}
has_text() { # has_text FILE TEXT...: every TEXT occurs in FILE
  local file=$1 text
  shift
  for text; do grep -qF -- "$text" "$file" || return 1; done
}
lacks_text() { ! grep -qF -- "$2" "$1"; }
starts_with() { [ "$(head -c "${#2}" "$1" 2>/dev/null)" = "$2" ]; }

# --- install -----------------------------------------------------------------
if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install into a fresh prefix"
  echo "install check: the installation itself failed"
  exit 1
fi
ok "cmake --install into a fresh prefix"

program="$prefix/lib/pelmora"
check "lib/pelmora/pelmora is an executable" test -x "$program/pelmora" -a -f "$program/pelmora"
check "bin/pelmora links to the program" link_to "$prefix/bin/pelmora" "$program/pelmora"
for f in 祭日設定.tbl 用紙設定.tbl ヘルプ.htm; do
  check "lib/pelmora/$f is the shipped file" cmp -s "$program/$f" "$source_dir/resources/$f"
done

entry="$prefix/share/applications/pelmora.desktop"
check "the desktop entry starts the installed program" \
  has_lines "$entry" "Exec=\"$program/pelmora\" %f"
check "the desktop entry names the icon and the document type" \
  has_lines "$entry" "Icon=pelmora" "MimeType=application/x-pelmora;"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the entry" desktop-file-validate "$entry"
else
  skip "desktop-file-validate is not installed"
fi

check "the man pages are installed" test -s "$prefix/share/man/man1/pelmora.1"

mime="$prefix/share/mime/packages/pelmora.xml"
check "the MIME package maps *.pmr to application/x-pelmora" \
  has_text "$mime" 'type="application/x-pelmora"' 'pattern="*.pmr"'

icons="$prefix/share/icons/hicolor"
check "32x32/apps/pelmora.png is 32 x 32" png_is "$icons/32x32/apps/pelmora.png" 32x32
check "256x256/apps/pelmora.png is 256 x 256" png_is "$icons/256x256/apps/pelmora.png" 256x256
check "256x256/mimetypes/application-x-pelmora.png is 256 x 256" \
  png_is "$icons/256x256/mimetypes/application-x-pelmora.png" 256x256

# --- the exporter --------------------------------------------------------------
if [ ! -e "$build/pelmora-export" ]; then
  skip "pelmora-export is not part of this build; exporter checks left out"
else
  export QT_QPA_PLATFORM=offscreen
  exporter="$prefix/bin/pelmora-export"
  check "lib/pelmora/pelmora-export is an executable" test -x "$program/pelmora-export"
  check "bin/pelmora-export links to the exporter" link_to "$exporter" "$program/pelmora-export"
  check "the thumbnailer entry runs the installed exporter" \
    has_lines "$prefix/share/thumbnailers/pelmora.thumbnailer" \
    "TryExec=$program/pelmora-export" "Exec=\"$program/pelmora-export\" --thumbnail %s %i %o"

  "$exporter" --help >"$work/help.out" 2>&1
  rc=$?
  check "pelmora-export --help exits 0 (got $rc)" test "$rc" = 0
  check "pelmora-export --help prints its usage" grep -q "^Usage:" "$work/help.out"

  # A small document: page 1 holds a text part and a calendar part for January 2024,
  # the other pages only their white frames; A4, no margins.
  doc="$work/check.pmr"
  pmr_blank_document "$doc"
  put() { pmr_put "$doc" "$1" "$2"; }
  put32() { pmr_put32 "$doc" "$1" "$2"; }
  put32 15528 3
  text=388
  put32 $((text + 0)) 20
  put32 $((text + 4)) 20
  put $((text + 16)) 'Pelmora'
  put $((text + 200)) 'IPAGothic'
  put32 $((text + 264)) 9
  put32 $((text + 352)) 1
  put32 $((text + 384)) 1
  cal=776
  put32 $((cal + 0)) 20
  put32 $((cal + 4)) 60
  put32 $((cal + 8)) 136
  put32 $((cal + 12)) 120
  put $((cal + 200)) 'IPAGothic'
  put32 $((cal + 264)) 9
  put $((cal + 276)) 'IPAGothic'
  put32 $((cal + 340)) 9
  put32 $((cal + 352)) 1
  put32 $((cal + 364)) 1
  put32 $((cal + 368)) 1
  put32 $((cal + 372)) 2024
  put32 $((cal + 384)) 3

  "$program/pelmora-export" --info "$doc" >"$work/info.json" 2>"$work/info.err"
  rc=$?
  check "pelmora-export --info exits 0 (got $rc)" test "$rc" = 0
  check "pelmora-export --info lists the parts of page 1" \
    has_text "$work/info.json" '"text": "Pelmora"' '"year": 2024' '"partCount": 3'

  "$exporter" --page 1 "$doc" "$work/page1.bmp" 2>"$work/page1.err"
  rc=$?
  check "exporting page 1 through bin/ exits 0 (got $rc)" test "$rc" = 0
  check "the exported page is a BMP picture" \
    starts_with "$work/page1.bmp" BM
  check "the installed holiday table draws without complaint" \
    lacks_text "$work/page1.err" "祝日表の行"

  "$exporter" --page 2 "$doc" "$work/page2.bmp" 2>/dev/null
  rc=$?
  check "exporting a page without parts exits 1 and writes nothing (got $rc)" \
    test "$rc" = 1 -a ! -e "$work/page2.bmp"

  # The exporter must read the tables beside the real executable, also when it is
  # started through its link in bin/: a faulty row put into the installed holiday
  # table has to show up in its report.
  printf ' 13, 1, 0, 0,check\r\n' >"$program/祭日設定.tbl"
  "$exporter" --page 1 "$doc" "$work/faulty.bmp" 2>"$work/faulty.err"
  check "the exporter reads the holiday table of its program folder" \
    has_text "$work/faulty.err" "祝日表の行" "13, 1, 0, 0,check"
fi

# --- the system layout ------------------------------------------------------------
sys="$work/system"
if ! env -u DESTDIR cmake --install "$build" --component system --prefix "$sys" \
  >"$work/system.log" 2>&1; then
  cat "$work/system.log"
  fail "cmake --install --component system into a fresh prefix"
else
  ok "cmake --install --component system into a fresh prefix"
  check "bin/pelmora is an executable file" test -x "$sys/bin/pelmora" -a ! -L "$sys/bin/pelmora"
  for f in 祭日設定.tbl 用紙設定.tbl ヘルプ.htm; do
    check "share/pelmora/$f is the shipped file" cmp -s "$sys/share/pelmora/$f" "$source_dir/resources/$f"
  done
  check "the system layout has no program folder" test ! -e "$sys/lib"
  check "the system desktop entry starts pelmora from PATH" \
    has_lines "$sys/share/applications/pelmora.desktop" "Exec=pelmora %f" "Icon=pelmora"
  check "the system man pages are there" \
    test -s "$sys/share/man/man1/pelmora.1" -a -s "$sys/share/man/man1/pelmora-export.1"
  check "the AppStream metadata carries the version" \
    grep -q "<release version=\"$("$sys/bin/pelmora" --version | cut -d' ' -f2)\"" \
    "$sys"/share/metainfo/*.metainfo.xml
  if [ -x "$sys/bin/pelmora-export" ] && [ -n "${doc:-}" ]; then
    check "the system thumbnailer runs pelmora-export from PATH" \
      has_lines "$sys/share/thumbnailers/pelmora.thumbnailer" \
      'Exec="pelmora-export" --thumbnail %s %i %o' "MimeType=application/x-pelmora;"
    printf ' 14, 1, 0, 0,shared\r\n' >"$sys/share/pelmora/祭日設定.tbl"
    "$sys/bin/pelmora-export" --page 1 "$doc" "$work/sys.bmp" 2>"$work/sys.err"
    check "the system exporter reads the holiday table in share/pelmora" \
      has_text "$work/sys.err" "祝日表の行" "14, 1, 0, 0,shared"
    "$sys/bin/pelmora-export" --thumbnail 128 "$doc" "$work/thumb.png" 2>/dev/null
    check "the system exporter writes a 128-pixel thumbnail" png_is "$work/thumb.png" 90x128
  fi
fi

total=$((passed + failed))
if [ "$failed" -ne 0 ]; then
  echo "install check: $failed of $total checks failed"
  exit 1
fi
echo "install check: all $total checks passed"
