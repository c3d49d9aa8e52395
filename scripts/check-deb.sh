#!/usr/bin/env bash
# Checks a built Pelmora package as CI does: lintian (no errors; warnings are printed),
# desktop-file-validate on its desktop entry, appstreamcli on its AppStream metadata
# (offline), that both man pages format without warnings, and that it depends on the photo
# decoders' libraries.
#
#   scripts/check-deb.sh dist/pelmora_<version>_<arch>.deb
#
# Exit status: 0 when every check passed, 1 when one failed, 2 for bad arguments.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
package=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-check-deb.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$package" "$work/root" || exit 2

failed=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failed=1; fi
}

# Lintian runs as a user would (not as root) and fails on errors only.
lint() {
  lintian --fail-on error --tag-display-limit 0 --display-info "$package"
}
check "lintian reports no errors" lint
# The photo decoders' libraries come from the binaries' own links (dpkg-shlibdeps): the
# package must name them, or a WebP or TIFF photo would leave the program unable to start.
depends_on() { # depends_on PACKAGE
  dpkg-deb -f "$package" Depends | tr ',' '\n' | grep -q "^ *$1\b"
}
for library in libwebp7 libwebpdemux2 libtiff6; do
  check "the package depends on $library" depends_on "$library"
done
check "desktop-file-validate accepts the desktop entry" \
  desktop-file-validate "$work/root/usr/share/applications/pelmora.desktop"
check "appstreamcli accepts the AppStream metadata" \
  appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml
# HEIC and AVIF photos are read by libheif, which brings its HEVC and AV1 decoders.
check "the package depends on libheif1" \
  sh -c "dpkg-deb -f '$package' Depends | grep -Eq '(^|[ ,])libheif1( |,|\$)'"
man_clean() { # man_clean PAGE.gz: formats, says something, and without a warning
  local out
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" \
    2>&1 >/dev/null) || return 1
  [ -z "$out" ] || {
    echo "$out"
    return 1
  }
  [ -n "$(LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null)" ]
}
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  check "man page $(basename "$page") formats without warnings" man_clean "$page"
done
exit "$failed"
