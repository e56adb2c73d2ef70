#!/usr/bin/env bash
# Installs the Debian packages the game, its data tools and its tests need, when any is missing.
# The one list of dependencies: both Quick-start commands run this script.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-liberation2
  libstb-dev libturbojpeg0-dev libassimp-dev libfluidsynth-dev timgm6mb-soundfont
  libgtest-dev googletest libbenchmark-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  librsvg2-bin
  xvfb xauth xdotool x11-utils libx11-dev libgl1-mesa-dri mesa-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
