#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Snapmaw needs.
# Safe to run again: it installs only what is missing and does nothing otherwise.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libfltk1.3-dev fluid
  libglew-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
  libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils x11-apps imagemagick
  desktop-file-utils appstream dpkg-dev
  clang libclang-rt-14-dev
  # the browser version (scripts/build-web.sh) and its test in chromium
  emscripten libstb-dev chromium nodejs lame vorbis-tools fonttools optipng pngquant
  # the reader benchmarks' peers (bench/ only; the game links none of them)
  libpugixml-dev librapidxml-dev libexpat1-dev libtinyxml2-dev libtinyobjloader-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm comes with some builds of node; Debian's own node needs its package.
if ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser test's modules, exactly as its lock file pins them; none of
# them downloads a browser (the test drives Debian's chromium).
web_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)"
if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.snapmaw-installed-lock"; then
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
  cp "$web_tests/package-lock.json" "$web_tests/node_modules/.snapmaw-installed-lock"
fi
