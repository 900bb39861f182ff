#!/usr/bin/env bash
# Installs the Debian packages the build needs when any are missing.
# As root it runs apt-get; otherwise it prints the one line to run and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  libsqlite3-dev libbullet-dev librecast-dev libsdl2-dev
  libespeak-ng-dev espeak-ng-data libcurl4-openssl-dev libglm-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libgl-dev libgl1-mesa-dri fonts-dejavu-core xvfb xauth xdg-utils
  clang libclang-rt-14-dev sqlite3 clang-format
  libfontconfig-dev appstream desktop-file-utils
  # Tests only: a small font with Chinese, Japanese and Korean letters, so that the font test sees CJK drawn.
  fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Run this once, then try again:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
