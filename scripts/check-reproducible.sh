#!/usr/bin/env bash
# Builds the committed Tarvelo.exe twice, from two copies of HEAD in different
# folders, and compares the two files byte for byte; prints the SHA-256 that a
# user can check a download against. Usage: scripts/check-reproducible.sh [BUILD]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD="${1:-build}"
work="$(realpath -m "$BUILD/reproducible")"
rm -rf "$work"
for copy in a b; do
  mkdir -p "$work/$copy/src"
  git archive HEAD | tar -x -C "$work/$copy/src"
  cmake -S "$work/$copy/src" -B "$work/$copy/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/$copy/build" --target Tarvelo -j "$(nproc)" >/dev/null
done
if cmp "$work/a/build/Tarvelo.exe" "$work/b/build/Tarvelo.exe"; then
  echo "reproducible: two builds of $(git rev-parse --short HEAD) are identical"
  sha256sum "$work/a/build/Tarvelo.exe" | sed "s#  .*#  Tarvelo.exe#"
else
  echo "reproducible: the two builds differ"
  exit 1
fi
