#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12: the
# compiler tool chain and libraries from Debian, and the test oracles from
# npm at pinned versions. Safe to run again: it installs only what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  zlib1g-dev libdeflate-dev liblzma-dev xz-utils libfreetype-dev libfontconfig-dev nettle-dev libpng-dev libturbojpeg0-dev
  nlohmann-json3-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  lame sox id3v2 mediainfo ffmpeg openssl doxygen libjpeg-turbo-progs time
  fonts-dejavu-core fonts-freefont-otf fonts-wqy-zenhei fonts-droid-fallback
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node.js, npm and Python may come from elsewhere than Debian: only a missing
# command asks for the Debian package.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v python3 >/dev/null 2>&1 || missing+=(python3)

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm packages, pinned in package-lock.json: the Ruffle player that
# `marblewick serve` hands to the browser, and the test oracles.
cd "$here"
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.marblewick-lock; then
  echo "installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.marblewick-lock
fi
