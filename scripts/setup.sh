#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and is missing.
# Does nothing (and touches no package list) when everything is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git python3 python3-clang-14
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libgl-dev
  libarchive-dev zlib1g-dev liblzma-dev libssl-dev libattr1-dev attr libpng-dev
  fonts-dejavu-core fonts-liberation2 xvfb xauth libxtst-dev openbox
  # the pictures a name's control characters are shown as, U+2400 on, which the fonts above lack
  fonts-symbola
  zip unzip p7zip-full arj lhasa gcab cabextract genisoimage xorriso libarchive-tools
  unadf jlha-utils bzip2 xz-utils zstd
  imagemagick icoutils binutils-mingw-w64-x86-64
  dos2unix ffmpeg xdg-utils xterm nano
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# An ordinary user's sudo asks for the password once; it keeps no variable of the caller's, so
# apt-get is given the one that keeps it from asking questions of its own.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -ne 0 ] && as_root=(sudo "${as_root[@]}")
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
