#!/usr/bin/env bash
# Starts Tarvelo.exe under Wine. Usage: scripts/run.sh BUILD
#
# The 32-bit product where the kernel runs 32-bit programs natively, else the
# 64-bit build of the same sources (emulated, the product takes a minute to
# start; scripts/test.sh runs it that way). A WINEPREFIX set by the caller is used (the prefix where
# the game is installed); otherwise the build's own prefix. With a display the
# program runs until it is closed; without one it runs on Xvfb for a few
# seconds and a screenshot is saved.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD="${1:-build}"

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

WIN="$BUILD/$(wine_build_flavour)"
EXE="$WIN/Tarvelo.exe"
if [ ! -f "$EXE" ]; then
  echo "$EXE is not built; run 'make build' first" >&2
  exit 1
fi

# The caller's prefix is theirs: it is never made afresh, and its wineserver
# is left alone. Only the build's own prefix is prepared and managed here.
own_prefix=1
if [ -n "${WINEPREFIX:-}" ]; then
  export WINEPREFIX_OVERRIDE="$WINEPREFIX"
  own_prefix=0
fi
wine_env_init "$WIN"

if [ -n "${DISPLAY:-}" ]; then
  [ "$own_prefix" -eq 1 ] && wine_prefix_ensure
  echo "Starting $EXE (prefix $WINEPREFIX)"
  exec "$WINE" "$EXE"
fi

# No display: run on a virtual screen and show what it looked like.
tarvelo_pid=""
stop_all() {
  if [ -n "$tarvelo_pid" ]; then
    kill "$tarvelo_pid" >/dev/null 2>&1 || true
    wait "$tarvelo_pid" 2>/dev/null || true
  fi
  if [ "$own_prefix" -eq 1 ]; then
    wine_env_cleanup
  else
    local pid
    for pid in "${_wine_started_xvfb[@]}"; do kill "$pid" >/dev/null 2>&1 || true; done
  fi
}
trap stop_all EXIT

xvfb_start 1024x768
if [ "$own_prefix" -eq 1 ]; then
  wine_prefix_ensure
  wineserver_start
fi
"$WINE" "$EXE" &
tarvelo_pid=$!
sleep 4  # the fade-in takes about 2 s

SHOT="$BUILD/run-screenshot.png"
/usr/bin/import -window root "$SHOT"
echo "No display: Tarvelo ran on a virtual 1024x768 screen; screenshot saved to $SHOT"
