#!/usr/bin/env bash
# Installs everything Emberlane needs on Debian 12. Safe to run again: apt and npm
# skip what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libglfw3-dev libgles-dev libegl-dev libgl-dev
  libopenal-dev
  xvfb xauth x11-apps imagemagick
  emscripten
  binaryen
  chromium
  firefox-esr webkit2gtk-driver
  libbullet-dev
  valgrind
  clang
  libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node.js and npm: the machine's own are fine; Debian's npm clashes with a Node.js
# that ships its own, so ask for the packages only when the commands are absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: Debian packages already present"
fi

# Browser tests drive Debian's Chromium through playwright-core; the lock file pins it.
if [ -f web/package.json ]; then
  (cd web && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi)
fi
echo "setup: done"
