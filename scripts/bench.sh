#!/usr/bin/env bash
# What a user of Tarvelo waits for, against programs that do the same work
# with nothing of their own, started in turn under Wine on a virtual screen.
# Usage: scripts/bench.sh BUILD [ROUNDS]   (or BENCH_RUNS=N; 120 rounds of
#        start-up, 80 of Run and About)
#        BENCH_AGAINST=OTHER.exe scripts/bench.sh BUILD [ROUNDS]
#        BENCH_SAME=1 scripts/bench.sh BUILD [ROUNDS]
#        BENCH_ONLY=start-up or actions: that part alone (no exe size)
#        BENCH_SUBJECT=floor or bare, with BENCH_AGAINST or BENCH_SAME: that
#        baseline of the build instead of Tarvelo.exe (a change to it
#        judged; the floor's start-up only)
#
# 1. Start-up and working set: Tarvelo, the floor (bench/floor.cpp:
#    Tarvelo's window of standard controls, made from Tarvelo's own
#    description of it, nothing decoded or measured) and the minimal window
#    (bench/minimal.cpp). Start-up ends when the program first waits for
#    input with its window and every window in it painted. Targets: Tarvelo
#    at most 1.03 x the floor in start-up and 1.02 x in working set; the
#    ratios to the minimal window without a target.
# 2. Run and About against the bare program (bench/bare.cpp: the floor's
#    window doing the same file work and reads with the thinnest code): a
#    click on Run until the fake game runs, and Alt+A until the program's
#    message loop says it has handled the key to its end, every window
#    painted (the middle one of three visits). Targets: Run at most 1.03 x, About at most 1.05 x.
# 3. The size of the product, the 32-bit BUILD/win/Tarvelo.exe: at most 480 KiB.
# Every ratio is taken round by round between the programs of one round; its
# median, middle half and the median's 95 % interval are printed, and a
# target is MET or MISSED only when that interval lies wholly on one side of
# it, else UNDECIDED. The machine's load is printed before and after each
# part. Every start's figures go to BUILD/bench-startup.csv and
# BUILD/bench-actions.csv. A missed target is reported, not failed: the exit
# status says only whether the starts worked.
#
# Every program measured is copied first into a folder of its own that holds
# nothing else, all of them side by side: the loader looks for each DLL
# beside the exe first, so no program keeps a build folder of a hundred files
# while another lies alone.
#
# With BENCH_AGAINST, the Tarvelo.exe of the build is measured against that
# other exe instead (the same two parts, ratios new/old, no targets): how a
# change is judged. BENCH_SUBJECT=floor or bare puts that baseline of the
# build in Tarvelo's place, so that a change to a baseline is judged alike. BENCH_SAME=1 (make bench-same) measures the build's
# Tarvelo.exe against a copy of itself: every ratio should read 1.00, with
# 1.00 inside its interval; how far it strays is the bench's own error.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
BUILD="${1:-build}"
ROUNDS="${2:-${BENCH_RUNS:-}}"
# At 40 rounds the intervals ran some 5 % either side of their medians: the
# Run's (the file flushes, the game's own start), and on 8 cores of a busy
# host the start-up's too, whose single starts there stray by a fifth. That
# is wider than the distance between a figure and its target.
STARTUP_ROUNDS="${ROUNDS:-120}"
ACTION_ROUNDS="${ROUNDS:-80}"
AGAINST="${BENCH_AGAINST:-}"
SAME="${BENCH_SAME:-}"
ONLY="${BENCH_ONLY:-}"
case "$ONLY" in "" | start-up | actions) ;; *) echo "BENCH_ONLY is start-up or actions, not '$ONLY'" >&2; exit 2 ;; esac
SUBJECT="${BENCH_SUBJECT:-Tarvelo}"
case "$SUBJECT" in
  Tarvelo) SUBJECT_EXE=Tarvelo.exe SUBJECT_CLASS=TForm1 ;;
  floor) SUBJECT_EXE=bench/floor.exe SUBJECT_CLASS=BenchFloor ;;
  bare) SUBJECT_EXE=bench/bare.exe SUBJECT_CLASS=BenchBare ;;
  *) echo "BENCH_SUBJECT is floor or bare, not '$SUBJECT'" >&2; exit 2 ;;
esac
if [ "$SUBJECT" != Tarvelo ] && [ -z "$AGAINST$SAME" ]; then
  echo "BENCH_SUBJECT needs BENCH_AGAINST or BENCH_SAME" >&2
  exit 2
fi
# The floor has no Run and no About of its own.
[ "$SUBJECT" != floor ] || ONLY=start-up
STARTUP_TARGET=1.03
MEMORY_TARGET=1.02
RUN_TARGET=1.03
ABOUT_TARGET=1.05
EXE_TARGET_KIB=480

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

FLAVOUR="$(wine_build_flavour)"
WIN="$BUILD/$FLAVOUR"
PRODUCT="$BUILD/win/Tarvelo.exe"
for f in "$WIN/Tarvelo.exe" "$WIN/bench/minimal.exe" "$WIN/bench/floor.exe" "$WIN/bench/bare.exe" \
  "$WIN/bench/game/UT3Demo.exe" "$WIN/bench/measure.exe" ${AGAINST:+"$AGAINST"}; do
  if [ ! -f "$f" ]; then
    echo "$f is not built; run 'make build' first" >&2
    exit 1
  fi
done
if [ -n "$ROUNDS" ] && ! [[ "$ROUNDS" =~ ^[1-9][0-9]*$ ]]; then
  echo "the number of rounds must be a positive whole number, not '$ROUNDS'" >&2
  exit 2
fi

[ -z "$SAME" ] || AGAINST="$WIN/$SUBJECT_EXE"

# Each program in a folder of its own, side by side, freshly copied: the
# same kind of place for every exe, whatever folder it was built in.
PLACE="$BUILD/bench-programs"
rm -rf "$PLACE"
place() {  # $1 = folder name, $2 = exe; prints the copy's path
  mkdir -p "$PLACE/$1" && cp "$2" "$PLACE/$1/" && echo "$PLACE/$1/$(basename "$2")"
}

# A Linux path as Wine sees it through drive Z:.
winpath() {
  local p
  p="$(realpath -m "$1")"
  echo "Z:${p//\//\\}"
}

# The CPUs' busy and total ticks since boot, from /proc/stat.
cpu_ticks() {
  awk '/^cpu / { idle = $5 + $6; total = 0; for (i = 2; i <= NF; i++) total += $i
                 print total - idle, total }' /proc/stat
}

_ticks_before=""
load_before() {
  read -r one five fifteen _ </proc/loadavg
  echo "Load before: $one $five $fifteen (1, 5, 15 min) on $(nproc --all) CPUs; this run may use $(nproc)"
  _ticks_before="$(cpu_ticks)"
}

load_after() {
  local busy0 total0 busy1 total1
  read -r one five fifteen _ </proc/loadavg
  read -r busy0 total0 <<<"$_ticks_before"
  read -r busy1 total1 <<<"$(cpu_ticks)"
  echo "Load after:  $one $five $fifteen; the machine's CPUs were busy" \
    "$(awk -v b=$((busy1 - busy0)) -v t=$((total1 - total0)) 'BEGIN { printf "%.0f", t ? 100 * b / t : 0 }') %" \
    "of the time meanwhile"
}

# The programs' working and Documents folders on a file system in memory
# where there is one: every Run flushes the record and the configuration,
# and on a disk that other programs keep busy one flush took anything from
# 1.3 to 8.4 ms, the same work in both programs, noise wider than the
# difference between them that the bench must tell.
FILES=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  FILES="$(mktemp -d /dev/shm/tarvelo-bench.XXXXXX)" || FILES=""
fi

cleanup() {
  wine_env_cleanup >/dev/null 2>&1
  [ -z "$FILES" ] || rm -rf "$FILES"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wine_env_init "$WIN"
xvfb_start 1024x768 || exit 1
wine_prefix_ensure
wine_set_dpi 96
# A wineserver that stays up, so that no start pays for the server's own start.
wineserver_start

measure() {  # the number of rounds, then the measuring program's arguments
  local rounds="$1"
  shift
  local folder=()
  [ -z "$FILES" ] || folder=(--folder "$(winpath "$FILES")")
  "$WINE" "$WIN/bench/measure.exe" "$@" --rounds "$rounds" "${folder[@]}"
}

if [ -n "$AGAINST" ]; then
  NEW="$(place new "$WIN/$SUBJECT_EXE")" && OLD="$(place old "$AGAINST")" || exit 1
else
  TARVELO="$(place tarvelo "$WIN/Tarvelo.exe")" && FLOOR="$(place floor "$WIN/bench/floor.exe")" &&
    MINIMAL="$(place minimal "$WIN/bench/minimal.exe")" && BARE="$(place bare "$WIN/bench/bare.exe")" || exit 1
fi

echo "Wine: $("$WINE" --version 2>/dev/null) ($FLAVOUR build), Xvfb 1024x768, $STARTUP_ROUNDS rounds of start-up, $ACTION_ROUNDS of Run and About"
echo "The programs' files: ${FILES:-in the temporary folder of the Wine prefix}"
status=0
want() {  # $1 = start-up or actions: whether that part is measured
  [ -z "$ONLY" ] || [ "$ONLY" = "$1" ]
}

if [ -n "$AGAINST" ]; then
  if [ -n "$SAME" ]; then
    echo "Same code: new = $WIN/$SUBJECT_EXE, old = a copy of it; every ratio should read 1.00"
  else
    echo "A/B: new = $WIN/$SUBJECT_EXE, old = $AGAINST"
  fi
  if want start-up; then
    echo
    echo "== Start-up and working set"
    load_before
    measure "$STARTUP_ROUNDS" start-up --csv "$(winpath "$BUILD/bench-ab-startup.csv")" \
      --program new "$(winpath "$NEW")" "$SUBJECT_CLASS" \
      --program old "$(winpath "$OLD")" "$SUBJECT_CLASS" \
      --ratio start-up new old --ratio working-set new old || status=1
    load_after
  fi
  if want actions; then
    echo
    echo "== Run and About"
    load_before
    measure "$ACTION_ROUNDS" actions --game "$(winpath "$WIN/bench/game/UT3Demo.exe")" \
      --csv "$(winpath "$BUILD/bench-ab-actions.csv")" \
      --program new "$(winpath "$NEW")" "$SUBJECT_CLASS" \
      --program old "$(winpath "$OLD")" "$SUBJECT_CLASS" \
      --ratio About new old --ratio Run new old || status=1
    load_after
  fi
  exit "$status"
fi

if want start-up; then
  echo
  echo "== Start-up and working set: Tarvelo against the floor and the minimal window"
  load_before
  measure "$STARTUP_ROUNDS" start-up --csv "$(winpath "$BUILD/bench-startup.csv")" \
    --program Tarvelo "$(winpath "$TARVELO")" TForm1 \
    --program floor "$(winpath "$FLOOR")" BenchFloor \
    --program minimal "$(winpath "$MINIMAL")" BenchMinimal \
    --ratio start-up Tarvelo floor "$STARTUP_TARGET" \
    --ratio working-set Tarvelo floor "$MEMORY_TARGET" \
    --ratio start-up Tarvelo minimal \
    --ratio start-up floor minimal \
    --ratio working-set Tarvelo minimal || status=1
  load_after
fi

if want actions; then
  echo
  echo "== Run and About: Tarvelo against the bare program"
  load_before
  measure "$ACTION_ROUNDS" actions --game "$(winpath "$WIN/bench/game/UT3Demo.exe")" \
    --csv "$(winpath "$BUILD/bench-actions.csv")" \
    --program Tarvelo "$(winpath "$TARVELO")" TForm1 \
    --program bare "$(winpath "$BARE")" BenchBare \
    --ratio Run Tarvelo bare "$RUN_TARGET" \
    --ratio About Tarvelo bare "$ABOUT_TARGET" || status=1
  load_after
fi
[ -z "$ONLY" ] || exit "$status"

echo
if [ -f "$PRODUCT" ]; then
  bytes="$(stat -c %s "$PRODUCT")"
  kib="$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }')"
  verdict=MISSED
  [ "$bytes" -le $((EXE_TARGET_KIB * 1024)) ] && verdict=MET
  echo "exe size: $kib KiB, $PRODUCT, $bytes bytes   at most $EXE_TARGET_KIB KiB  $verdict"
else
  echo "exe size: not measured ($PRODUCT is not built)"
fi
echo "Every start: $BUILD/bench-startup.csv, $BUILD/bench-actions.csv"
exit "$status"
