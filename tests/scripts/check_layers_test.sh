#!/usr/bin/env bash
# scripts/check-layers.sh against includes planted in a scratch copy of the
# layers: each include that runs against docs/architecture.md's arrows must
# fail the check and be named in its output; the includes the layers allow
# must pass. Prints one line per case and exits non-zero when any case goes
# the wrong way.
# Usage: tests/scripts/check_layers_test.sh
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Each case: what the check must do, the file planted (a new one, beside
# the layer's own files), and the line planted in it.
cases=(
  # Allowed: core/ from the layers above it, everything from app/,
  # <windows.h> in win32/.
  "pass|run/planted.h|#include \"core/game.h\""
  "pass|app/planted.cpp|#include \"run/run_flow.h\""
  "pass|win32/planted.cpp|#include <windows.h>"
  # Against the arrows: sideways between run/ and info/, up from core/,
  # into win32/ from a plain layer, into app/ from below.
  "fail|run/planted.h|#include \"info/about.h\""
  "fail|info/planted.cpp|#include \"run/engine_config.h\""
  "fail|core/planted.h|#include \"run/command_line.h\""
  "fail|run/planted.cpp|#include \"win32/files.h\""
  "fail|win32/controls/planted.h|#  include \"app/layout.h\""
  # The plain layers never see <windows.h>.
  "fail|core/planted.h|#include <windows.h>"
  "fail|info/planted.cpp|  #include <windows.h>"
)

tree="$scratch/tree"
mkdir -p "$tree/scripts"
cp scripts/check-layers.sh "$tree/scripts/"
cp -r core run info win32 app resources "$tree/"

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r want file line <<<"$case"
  # A file of its own, removed again: every case sees the copy as it was.
  [ ! -e "$tree/$file" ] || { echo "planted file $file exists in the sources"; exit 1; }
  printf '%s\n' "$line" >"$tree/$file"
  output="$("$tree/scripts/check-layers.sh" 2>&1)"
  status=$?
  rm -f "$tree/$file"
  if [ "$want" = pass ]; then
    [ "$status" -eq 0 ] && verdict=ok || verdict=wrong
  else
    # Failed, and for this file: not for something else in the copy.
    [ "$status" -ne 0 ] && grep -qF "$file" <<<"$output" && verdict=ok || verdict=wrong
  fi
  if [ "$verdict" = ok ]; then
    echo "ok ($want): $file with '$line'"
  else
    echo "WRONG: $file with '$line' should ${want} (exit status $status):"
    sed 's/^/    /' <<<"$output"
    failures=$((failures + 1))
  fi
done

echo "check-layers.sh: ${#cases[@]} cases, $failures wrong"
[ "$failures" -eq 0 ]
