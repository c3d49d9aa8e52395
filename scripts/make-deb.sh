#!/usr/bin/env bash
# Builds the Debian package of Pelmora from this tree:
#
#   ./scripts/make-deb.sh          -> dist/pelmora_<version>_<arch>.deb
#
# Installs the packaging tools it needs, builds the two programs in build-deb/ (Release,
# with Debian's hardening flags; PELMORA_DEB_BUILD names another folder, and
# PELMORA_DEB_FROM=DIR packs the programs of a build in DIR made with exactly those flags
# and an optimised build type instead of building again), installs the
# system layout (cmake --install --component system) into a staging root and packs it
# with dpkg-deb. The library dependencies come from the binaries (dpkg-shlibdeps); the
# fonts and Qt's Japanese texts are added by hand (resources/debian/control.in).
# Prints the package's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
umask 022

PELMORA_PACKAGE_DEPS=1 ./scripts/install-deps.sh

build=${PELMORA_DEB_BUILD:-build-deb}
# shellcheck source=scripts/lib/deb-flags.sh
. scripts/lib/deb-flags.sh
if [ -n "${PELMORA_DEB_FROM:-}" ] && deb_flags_of "$PELMORA_DEB_FROM"; then
  # A build already made with Debian's flags (CI's tested build) is packed as it is: the
  # programs the tests ran, not compiled a second time.
  build=$PELMORA_DEB_FROM
  echo "make-deb: packing the programs of $build" >&2
else
  if [ -n "${PELMORA_DEB_FROM:-}" ]; then
    echo "make-deb: $PELMORA_DEB_FROM was not built with Debian's flags; building in $build" >&2
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DPELMORA_TESTS=OFF -DPELMORA_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target pelmora pelmora-export >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
generated="$build/install-files/debian"

stage=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT
# The package's tree sits where Debian's tools expect it: debian/<package>.
root="$stage/debian/pelmora"
DESTDIR="$root" cmake --install "$build" --component system --prefix /usr >/dev/null

# What dpkg-buildpackage's helpers would do: strip the programs as dh_strip does, compress
# the man pages and the changelog, add the copyright file and lintian's overrides.
for program in "$root"/usr/bin/*; do
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
done
gzip -9n "$root"/usr/share/man/man1/*.1
doc="$root/usr/share/doc/pelmora"
install -d "$doc"
install -m 0644 "$generated/copyright" "$doc/copyright"
gzip -9nc "$generated/changelog" >"$doc/changelog.gz"
install -D -m 0644 resources/debian/lintian-overrides "$root/usr/share/lintian/overrides/pelmora"

# dpkg-shlibdeps reads a package's control file from debian/ in its working folder.
install -d "$root/DEBIAN"
printf 'Source: pelmora\n\nPackage: pelmora\nArchitecture: any\n' >"$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O debian/pelmora/usr/bin/pelmora debian/pelmora/usr/bin/pelmora-export |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || {
  echo "make-deb: dpkg-shlibdeps found no library dependencies" >&2
  exit 1
}

installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s|\${Architecture}|$arch|" -e "s|\${Installed-Size}|$installed_size|" \
  -e "s|\${shlibs:Depends}|$shlibs|" "$generated/control" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p dist
package="dist/pelmora_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$source_dir/$package"
