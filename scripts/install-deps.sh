#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: apt-get
# install is a no-op for packages already present.
set -euo pipefail
packages=(
  g++ cmake pkg-config make ninja-build
  libglm-dev libbullet-dev nlohmann-json3-dev
  libopenal-dev libsndfile1-dev libogg-dev libvorbis-dev
  libglfw3-dev libepoxy-dev libfreetype-dev fonts-dejavu-core libstb-dev libtinygltf-dev xvfb xauth
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libopenxr-dev libvulkan-dev mesa-vulkan-drivers
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev lld
  python3-jsonschema chromium
  xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
