#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantorel needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgit2-dev zlib1g-dev libarchive-dev libzstd-dev
  xvfb xauth fonts-dejavu-core openbox x11-utils xdotool
  poppler-utils
  zip unzip
  tar gzip bzip2 xz-utils zstd lz4 cpio xorriso p7zip-full binutils
  desktop-file-utils groff-base dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
