#!/usr/bin/env bash
# Installs the Debian 12 packages Pelmora needs to build, run and test.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
  qt6-translations-l10n
  xvfb xauth libxcb1-dev
  libbenchmark-dev libjpeg-turbo-progs libjpeg62-turbo-dev
  poppler-utils qpdf
  libical-dev python3-icalendar
  libheif-dev
  libnova-dev
  liblcms2-dev
  libwebp-dev libtiff-dev
  clang-format
  lld
)
if [ "${PELMORA_PACKAGE_DEPS:-0}" = 1 ]; then
  # scripts/make-deb.sh: packing, and the checks CI runs on the package
  PACKAGES+=(dpkg-dev lintian appstream desktop-file-utils man-db)
fi
if [ "${PELMORA_FUZZ_DEPS:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev libfuzzer-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
