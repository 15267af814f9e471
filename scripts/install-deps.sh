#!/usr/bin/env bash
# Installs everything Tarvelo needs to build, run and test on Debian 12.
# Idempotent: when every package is already there it only checks and returns.
set -euo pipefail

# qemu-user runs the 32-bit Wine loader where the kernel cannot run 32-bit
# programs (scripts/wine-env.sh registers it for i386 only, and only there).
# Without recommends: qemu-user-binfmt would register it for every
# architecture, i386 included, on machines that run 32-bit code natively too.
packages=(
  wine wine32:i386 wine64 fonts-wine qemu-user
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  cmake ninja-build make g++ doctest-dev
  xvfb xauth x11-utils imagemagick fonts-dejavu-core
  clang libclang-rt-14-dev libstb-dev
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
fi
# ImageMagick's convert may be shadowed by a stand-in; the real one lives in /usr/bin.
[ -x /usr/bin/convert ] || missing+=(imagemagick)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
