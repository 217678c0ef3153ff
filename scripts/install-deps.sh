#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Idempotent: packages
# already present are not fetched again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libmp3lame-dev libsamplerate0-dev libmpg123-dev libpng-dev libimagequant-dev
  libiso9660-dev xorriso genisoimage
  # Disc images with a UDF bridge: libudf reads their UDF side back in the tests, udfinfo checks it.
  libudf-dev udftools
  # Patches: the zip, its JSON manifest and the SHA-256 digests.
  libzip-dev nlohmann-json3-dev nettle-dev
  clang libclang-rt-dev
  # Driving the windows on a virtual display as a user would, and grabbing what it shows.
  xvfb openbox xdotool x11-apps
  # Counting a benchmark's system calls and opens.
  strace
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
