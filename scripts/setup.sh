#!/usr/bin/env bash
# Installs every Debian 12 package the program, its tests and benchmarks need. Safe to run again.
set -euo pipefail
packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-multimedia-dev libgl-dev
  libjpeg62-turbo-dev libmicrohttpd-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev linux-libc-dev
  libgtest-dev libgmock-dev libbenchmark-dev libturbojpeg0-dev
  python3 python3-pyftpdlib python3-pil curl libcurl4-openssl-dev
  imagemagick ffmpeg fonts-dejavu-core xvfb xauth
  adwaita-icon-theme libqt6svg6
  wrk nginx-light
  chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
