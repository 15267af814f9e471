#!/usr/bin/env bash
# Fails when an include runs against the layers: app -> run, info -> core and
# app -> win32 -> core; nothing includes app/. core/, run/ and info/ are
# plain C++ and never see <windows.h>. Prints each offending line.
# Usage: scripts/check-layers.sh
set -uo pipefail
shopt -s globstar nullglob
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1

sources() {  # $1 = layer folder
  local f
  for f in "$1"/**/*.h "$1"/**/*.cpp; do echo "$f"; done
}

# The project folders each layer may include, besides its own. resources/
# holds data (the version numbers) that any layer may read.
declare -A allowed=(
  [core]="resources"
  [run]="core resources"
  [info]="core resources"
  [win32]="core resources"
)
plain=(core run info)

status=0
for layer in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    file="${hit%%:*}"
    target="$(sed -E 's/.*#include "([^"/]+)\/.*/\1/' <<<"$hit")"
    [ "$target" = "$layer" ] && continue
    case " ${allowed[$layer]} " in *" $target "*) continue ;; esac
    echo "layers: $file includes $target/: ${hit#*:}"
    status=1
  done < <(sources "$layer" | xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/')
done
for layer in "${plain[@]}"; do
  if sources "$layer" | xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<windows\.h>'; then
    echo "layers: $layer/ is plain C++ and must not include <windows.h>"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
