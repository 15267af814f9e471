#!/usr/bin/env bash
# Kills Tarvelo.exe in the middle of a Run, TRIALS times (default 500), half
# of them within the backup copy or the write, the others at random moments,
# each time starting it again and closing it, and checks that the engine
# configuration (a 4 MB fixture) comes back byte for byte with no backup or
# temporary file left. Prints the share of kills that landed inside the copy
# or the write and how many lost or changed the configuration.
# Then TRIALS more Runs beside a hostile neighbour: another program holding
# the configuration, its backup or the temporary file at a random moment with
# random sharing for a random while, the game rewriting the configuration
# during the run or saving it after the close, a second Tarvelo, a log-off
# (WM_QUERYENDSESSION and WM_ENDSESSION to each window, then the end of the
# process) while the game runs or after it, or the end of the Tarvelo that
# waits for its game without its window (the next one must start no second
# game and wait for that one), a sync client holding a 16 MB configuration
# with full sharing while Tarvelo is killed inside its write in place, or a
# kill between the journal's note of the game about to start and its note
# of the started game; the summary says how many of those kills landed
# inside the write and before the game was named, and how many lost or
# changed the configuration; once the
# neighbour is gone and one more close has run, the configuration must hold
# everything the game wrote, our entry as it was, and nothing beside it.
# Usage: scripts/soak.sh BUILD [TRIALS]
#
# It runs the i686 product where the kernel runs 32-bit programs natively,
# the x86_64 build elsewhere: emulated, every start takes a minute.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
BUILD="${1:-build}"
TRIALS="${2:-${SOAK_TRIALS:-500}}"
if ! [[ "$TRIALS" =~ ^[1-9][0-9]*$ ]]; then
  echo "the number of trials must be a positive whole number, not '$TRIALS'" >&2
  exit 2
fi

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
wine32_detect
WIN="$BUILD/$(wine_build_flavour)"
echo "Soaking $WIN/Tarvelo.exe ($(pe_architecture "$WIN/Tarvelo.exe")), $TRIALS trials"
wine_env_init "$WIN"
trap 'wine_env_cleanup >/dev/null 2>&1' EXIT
trap 'exit 130' INT TERM

xvfb_start 1024x768 && wine_prefix_ensure && wine_set_dpi 96 && wineserver_start || exit 1
TARVELO_SOAK_TRIALS="$TRIALS" "$WINE" "$WIN/ui_tests.exe" -ts=soak 2>&1 | grep -v '^wine: Read access denied'
exit "${PIPESTATUS[0]}"
