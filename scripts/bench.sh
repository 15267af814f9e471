#!/usr/bin/env bash
# Tarvelo.exe against minimal programs, each pair started in turn under Wine
# on a virtual screen. Usage: scripts/bench.sh BUILD [RUNS]   (or BENCH_RUNS=N)
#
# 1. Start-up and footprint against a minimal window program with common
#    controls 6 (bench/minimal.cpp): the median, min and max of the time from
#    CreateProcess to the main window being visible, the working set once
#    shown and the exe size. Targets: start-up at most 1.25 x, working set at
#    most 1.2 x.
#    Then the floor (bench/floor.cpp): Tarvelo's window made of standard
#    controls and nothing of its own, against the same minimal program and
#    against Tarvelo; no target, it shows how much of the start-up is the
#    window's under this Wine and how much is Tarvelo's own.
# 2. Run and About against a minimal program that makes only their OS calls
#    (bench/bare.cpp): a click on Run until the game's process runs (a fake
#    UT3Demo.exe, bench/fake_game.cpp, started by ShellExecuteA in both), and
#    Alt+A until the About text is painted (memory status, version resource,
#    registry). Targets: each at most 1.1 x.
# 3. The size of the product, the 32-bit BUILD/win/Tarvelo.exe: at most 512 KiB.
# Each ratio is of medians over interleaved runs. Every run's figures go to
# BUILD/bench-runs.csv and BUILD/bench-actions.csv. A missed target is
# reported, not failed: the exit status says only whether the runs worked.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
BUILD="${1:-build}"
RUNS="${2:-${BENCH_RUNS:-20}}"
STARTUP_TARGET=1.25
MEMORY_TARGET=1.2
ACTION_TARGET=1.1
EXE_TARGET_KIB=512

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

FLAVOUR="$(wine_build_flavour)"
WIN="$BUILD/$FLAVOUR"
PRODUCT="$BUILD/win/Tarvelo.exe"
for f in "$WIN/Tarvelo.exe" "$WIN/bench/minimal.exe" "$WIN/bench/floor.exe" "$WIN/bench/bare.exe" \
  "$WIN/bench/game/UT3Demo.exe" "$WIN/bench/measure.exe"; do
  if [ ! -f "$f" ]; then
    echo "$f is not built; run 'make build' first" >&2
    exit 1
  fi
done
if ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
  echo "the number of runs must be a positive whole number, not '$RUNS'" >&2
  exit 2
fi

# A Linux path as Wine sees it through drive Z:.
winpath() {
  local p
  p="$(realpath -m "$1")"
  echo "Z:${p//\//\\}"
}

cleanup() {
  wine_env_cleanup >/dev/null 2>&1
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wine_env_init "$WIN"
xvfb_start 1024x768 || exit 1
wine_prefix_ensure
wine_set_dpi 96
# A wineserver that stays up, so that no start pays for the server's own start.
wineserver_start

echo "Start-up and footprint: $WIN/Tarvelo.exe against bench/minimal.exe"
echo "Wine: $("$WINE" --version 2>/dev/null) ($FLAVOUR build), Xvfb 1024x768, $(nproc) CPUs"
echo
"$WINE" "$WIN/bench/measure.exe" --runs "$RUNS" \
  --startup-target "$STARTUP_TARGET" --memory-target "$MEMORY_TARGET" \
  --csv "$(winpath "$BUILD/bench-runs.csv")" \
  --subject Tarvelo "$(winpath "$WIN/Tarvelo.exe")" TForm1 \
  --baseline minimal "$(winpath "$WIN/bench/minimal.exe")" BenchMinimal
status=$?

echo
echo "The floor: $WIN/bench/floor.exe, Tarvelo's window of standard controls with nothing of its own (no target)"
echo
floor_ratio() {  # $1 = subject name, $2 exe, $3 class, $4 baseline name, $5 exe, $6 class
  "$WINE" "$WIN/bench/measure.exe" --runs "$RUNS" \
    --subject "$1" "$(winpath "$2")" "$3" --baseline "$4" "$(winpath "$5")" "$6" |
    grep -E '^(program|[a-zA-Z]+ +[0-9]|ratio)'
}
floor_ratio floor "$WIN/bench/floor.exe" BenchFloor minimal "$WIN/bench/minimal.exe" BenchMinimal || status=1
echo
floor_ratio Tarvelo "$WIN/Tarvelo.exe" TForm1 floor "$WIN/bench/floor.exe" BenchFloor || status=1

echo
echo "Run and About: $WIN/Tarvelo.exe against bench/bare.exe"
echo
"$WINE" "$WIN/bench/measure.exe" --actions --runs "$RUNS" \
  --run-target "$ACTION_TARGET" --about-target "$ACTION_TARGET" \
  --game "$(winpath "$WIN/bench/game/UT3Demo.exe")" \
  --csv "$(winpath "$BUILD/bench-actions.csv")" \
  --subject Tarvelo "$(winpath "$WIN/Tarvelo.exe")" TForm1 \
  --baseline bare "$(winpath "$WIN/bench/bare.exe")" BenchBare
actions=$?
[ "$status" -eq 0 ] && status=$actions

echo
if [ -f "$PRODUCT" ]; then
  bytes="$(stat -c %s "$PRODUCT")"
  kib="$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }')"
  verdict=MISSED
  [ "$bytes" -le $((EXE_TARGET_KIB * 1024)) ] && verdict=MET
  echo "TARGET exe size     : $kib KiB, $PRODUCT, $bytes bytes (at most $EXE_TARGET_KIB KiB)  $verdict"
else
  echo "TARGET exe size     : not measured ($PRODUCT is not built)"
fi
echo "Every run: $BUILD/bench-runs.csv, $BUILD/bench-actions.csv"
exit "$status"
