#!/usr/bin/env bash
# Runs every test layer of a built tree and ends with one line
# "N passed, N failed" (test cases); the exit status is non-zero when anything
# failed. Usage: scripts/test.sh BUILD   (BUILD holds native/, win/, win64/)
#
#   0. scripts/check-layers.sh: every include points down the layers; and
#      the check itself, against includes planted in a scratch copy
#      (tests/scripts/check_layers_test.sh); the mutation command on a
#      scratch copy with a planted change (tests/scripts/mutate_test.sh)
#   1. BUILD/native/core_tests, natively; the INI writer's fuzz target built
#      (scripts/fuzz.sh) and run for 5 s on its corpus; the import slot check of both
#      Tarvelo.exe builds
#   2. under Wine and Xvfb 1024x768: win32_tests.exe, then ui_tests.exe
#      without the suites of the other screen sizes, then its suite
#      "codepage" under the Russian ANSI code page
#   3. one fresh Xvfb and wineserver per other screen size, running only the
#      ui_tests suite "screen-WxH" of that size
#   4. 1920x1080 at 144 and 192 DPI (the prefix's LogPixels): the suite
#      "layout" and the 1920x1080 preselection and Run, in physical pixels
#   5. the product, BUILD/win/Tarvelo.exe (i686), driven by the x86_64
#      ui_tests (suite "product"), and where the layers above ran the x86_64
#      build, the i686 win32_tests.exe too: natively where the kernel runs
#      32-bit programs, else under qemu-user (registered here if nothing
#      takes i386 programs yet), with time limits of their own. The summary
#      says which exe ran, how, and how long it took, or why it did not run.
#
# Which build the layers 2 to 4 run: the i686 build where the kernel runs
# 32-bit programs natively, the x86_64 build elsewhere (emulated, they would
# take an hour); TARVELO_WINE_FLAVOUR=win or win64 decides instead.
#
# Screenshots the UI tests write (BMP) end up as PNG in BUILD/screenshots/.
#
# One program, or some of its test cases: ONLY='PROGRAM [doctest options]'
# (core_tests, win32_tests or ui_tests) runs just that, where the whole run
# runs it: on the same build, and for ui_tests in each of the settings above
# (screen size, DPI, code page, the i686 product) that has a test case passing
# the options. It ends with the same closing line.
#   ONLY='ui_tests -tc="Exit fades*"' scripts/test.sh BUILD
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
BUILD="${1:-build}"

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

wine32_setup
WIN="$BUILD/$(wine_build_flavour)"
PRODUCT="$BUILD/win/Tarvelo.exe"
WINE64=/usr/lib/wine/wine64
MAIN_SCREEN=1024x768
OTHER_SCREENS=(1280x800 1366x768 1920x1080)

passed=0
failed=0
last_passed=0  # the counts of the last run_doctest
dead_cases=()  # "label: test case" of each test program that died in one
TEST_CASE_TAG='\[test case starts\] '
last_failed=0

cleanup() {
  wine_env_cleanup >/dev/null 2>&1
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs one doctest program under `timeout` and adds its test-case counts. A
# program without a summary line (it crashed, hung or did not start) counts
# as one failed test case; so does one that fails without a failed case.
run_doctest() {  # $1 = label, $2 = time limit in seconds, the rest = command
  local label="$1" limit="$2"
  shift 2
  local log status summary p f last_case
  log="$(mktemp)"
  echo "== $label"
  # Each test program names every test case on standard error as it starts
  # (tests/support/test_case_names.h): kept in the log, left out of the output.
  timeout -k 10 "$limit" "$@" 2>&1 | tee "$log" | grep -av "^$TEST_CASE_TAG"
  status=${PIPESTATUS[0]}
  summary="$(grep -a '^\[doctest\] test cases:' "$log" | tail -n 1)"
  last_case="$(grep -a "^$TEST_CASE_TAG" "$log" | tail -n 1 | sed "s/^$TEST_CASE_TAG//; s/\r\$//")"
  rm -f "$log"
  if [ -z "$summary" ]; then
    case "$status" in
      124|137) echo "!! $label: timed out after ${limit}s" ;;
      *) echo "!! $label: ended without a summary (exit status $status)" ;;
    esac
    if [ -n "$last_case" ]; then
      echo "!! $label: it was in the test case \"$last_case\""
      dead_cases+=("$label: \"$last_case\"")
    fi
    failed=$((failed + 1))
    last_passed=0
    last_failed=1
    return
  fi
  p="$(sed -E 's/.*\| *([0-9]+) passed.*/\1/' <<<"$summary")"
  f="$(sed -E 's/.*\| *([0-9]+) failed.*/\1/' <<<"$summary")"
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
    echo "!! $label: exit status $status"
    f=1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  last_passed=$p
  last_failed=$f
}

# Runs a command that passes or fails as one test case.
run_check() {  # $1 = label, the rest = command
  local label="$1"
  shift
  echo "== $label"
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "!! $label: failed"
    failed=$((failed + 1))
  fi
}

# A display of this size with a wineserver of its own: Wine binds its desktop
# to the display that the first wine command of a wineserver's life saw.
start_screen() {  # $1 = WxH, $2 = DPI (96 unless given)
  wine_env_cleanup >/dev/null 2>&1
  xvfb_start "$1" && wine_prefix_ensure && wine_set_dpi "${2:-96}" && wineserver_start
}

# run_doctest on a fresh display of that size (and DPI); a display that does
# not start counts as one failed test case.
run_doctest_on_screen() {  # $1 = WxH, $2 = DPI ("" for 96), then as run_doctest
  local screen="$1" dpi="$2"
  shift 2
  if start_screen "$screen" "$dpi"; then
    run_doctest "$@"
  else
    echo "!! Wine on a $screen display${dpi:+ at $dpi DPI} did not start"
    failed=$((failed + 1))
  fi
}

# The closing lines: which program died in which test case, and the counts.
closing_lines() {
  local dead
  for dead in "${dead_cases[@]}"; do
    echo "ended without a summary in a test case: $dead"
  done
  echo "$passed passed, $failed failed"
}

# --- one program, or some of its test cases (ONLY) -----------------------------
# The suites of ui_tests that have a test case passing the options, one a line.
ui_suites_passing() {  # the options
  "$WINE" "$WIN/ui_tests.exe" -lts "$@" 2>/dev/null | tr -d '\r' |
    grep -av '^\[doctest\]\|^===\|^$'
}

# How many test cases of ui_tests pass the options.
ui_cases_passing() {  # the options
  "$WINE" "$WIN/ui_tests.exe" -ltc "$@" 2>/dev/null | tr -d '\r' |
    sed -n 's/^\[doctest\] unskipped test cases passing the current filters: \([0-9]*\)$/\1/p'
}

# The suites of $1 that are also in the list $2 (one a line), comma-separated.
suites_among() {  # $1 = suites, comma-separated; $2 = suites, one a line
  local suite kept=() wanted
  IFS=, read -ra wanted <<<"$1"
  for suite in "${wanted[@]}"; do
    grep -qxF -- "$suite" <<<"$2" && kept+=("$suite")
  done
  (IFS=,; echo "${kept[*]}")
}

# ui_tests with the options in each setting of the whole run that has a test
# case passing them. The setting's own suite option comes last (doctest takes
# the last one), narrowed to the suites that pass the options.
only_ui_tests() {  # the options
  local suites others dpi screen ts
  if ! start_screen "$MAIN_SCREEN"; then
    echo "!! Wine on a $MAIN_SCREEN display did not start"
    failed=$((failed + 1))
    return
  fi
  suites="$(ui_suites_passing "$@")"
  others="$(printf 'screen-%s,' "${OTHER_SCREENS[@]}")product,codepage"
  if [ "$(ui_cases_passing "$@" "-tse=$others")" != 0 ]; then
    run_doctest "ui_tests ($MAIN_SCREEN)" 600 "$WINE" "$WIN/ui_tests.exe" "$@" "-tse=$others"
  fi
  if [ -n "$(suites_among codepage "$suites")" ]; then
    run_doctest "ui_tests ($MAIN_SCREEN, ANSI code page 1251)" 120 env LC_ALL=ru_RU.UTF-8 \
      "$WINE" "$WIN/ui_tests.exe" "$@" -ts=codepage
  fi
  for screen in "${OTHER_SCREENS[@]}"; do
    [ -n "$(suites_among "screen-$screen" "$suites")" ] &&
      run_doctest_on_screen "$screen" "" "ui_tests ($screen)" 180 "$WINE" "$WIN/ui_tests.exe" "$@" "-ts=screen-$screen"
  done
  ts="$(suites_among layout,screen-1920x1080 "$suites")"
  if [ -n "$ts" ]; then
    for dpi in 144 192; do
      run_doctest_on_screen 1920x1080 "$dpi" "ui_tests (1920x1080 at $dpi DPI)" 180 \
        "$WINE" "$WIN/ui_tests.exe" "$@" "-ts=$ts"
    done
    wine_set_dpi 96
  fi
  if [ -n "$(suites_among product "$suites")" ]; then
    if [ "$WINE32_MODE" = none ]; then
      echo "== product: not run: $WINE32_WHY"
    elif start_screen "$MAIN_SCREEN"; then
      local scale=1 limit=180
      [ "$WINE32_MODE" = emulated ] && scale=30 limit=600
      run_doctest "product: $PRODUCT ($WINE32_MODE), driven by $BUILD/win64/ui_tests.exe" "$limit" \
        env TARVELO_UI_TIME_SCALE="$scale" "$WINE64" "$BUILD/win64/ui_tests.exe" "$@" -ts=product
    fi
  fi
  if [ $((passed + failed)) -eq 0 ]; then
    echo "!! no test case of ui_tests passes: $*"
    failed=1
  fi
}

run_only() {
  local words program
  eval "words=($ONLY)" || { echo "!! ONLY cannot be read as words: $ONLY"; failed=1; return; }
  program="${words[0]%.exe}"
  case "$program" in
    core_tests)
      run_doctest "core_tests" 300 "$BUILD/native/core_tests" "${words[@]:1}"
      ;;
    win32_tests | ui_tests)
      wine_env_init "$WIN"
      echo "== $WIN ($(pe_architecture "$WIN/$program.exe")) under $WINE"
      if [ "$program" = ui_tests ]; then
        only_ui_tests "${words[@]:1}"
      else
        run_doctest_on_screen "$MAIN_SCREEN" "" "win32_tests ($MAIN_SCREEN)" 300 \
          "$WINE" "$WIN/win32_tests.exe" "${words[@]:1}"
      fi
      cleanup
      ;;
    *)
      echo "!! ONLY starts with core_tests, win32_tests or ui_tests, not \"$program\""
      failed=1
      ;;
  esac
}

if [ -n "${ONLY:-}" ]; then
  run_only
  closing_lines
  [ "$failed" -eq 0 ]
  exit
fi

# --- the layers' include rule ---------------------------------------------------
echo "== layers"
if scripts/check-layers.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
run_check "the layer check against planted includes" tests/scripts/check_layers_test.sh
run_check "make mutate on a scratch copy: mutants, a survivor with its diff, the tree kept" tests/scripts/mutate_test.sh

# --- native -------------------------------------------------------------------
if [ -x "$BUILD/native/core_tests" ]; then
  run_doctest "core_tests" 300 "$BUILD/native/core_tests"
else
  echo "!! $BUILD/native/core_tests is not built"
  failed=$((failed + 1))
fi

# --- the INI writer's fuzz target ------------------------------------------------
# make fuzz builds it apart from CMake; building it here and running it for a
# few seconds on its corpus keeps it from rotting unseen.
fuzz_briefly() {
  local log
  log="$(mktemp)"
  if scripts/fuzz.sh "$BUILD" 5 >"$log" 2>&1; then
    grep -a 'stat::number_of_executed_units' "$log" || true
    rm -f "$log"
    return 0
  fi
  tail -n 30 "$log"
  rm -f "$log"
  return 1
}
run_check "the INI writer's fuzz target builds and runs 5 s on its corpus" fuzz_briefly

# --- the exes' import slots and load-time DLLs -----------------------------------
# A delay-load slot that is zero in the file sends the first call to address
# 0; no test under Wine notices until the call is made. A DLL imported at
# load time that Windows does not always take from the system folder is
# looked for beside the exe before WinMain can harden the search.
for exe in "$BUILD/win/Tarvelo.exe" "$BUILD/win64/Tarvelo.exe"; do
  run_check "import slots and load-time DLLs of $exe" "$BUILD/native/import_slot_check" "$exe"
done

# --- where the exes' sections lie in the file ----------------------------------
# Wine maps a section from the file only where it starts at a page boundary
# there; any other it reads whole into fresh memory at every start.
sections_on_pages() {  # $1 = exe
  local table off
  table="$(x86_64-w64-mingw32-objdump -h "$1")" || return 1
  # Rows: Idx Name Size VMA LMA File-off Algn; .bss has no bytes in the file.
  off="$(awk '$1 ~ /^[0-9]+$/ && $6 !~ /^0+$/ && $6 !~ /000$/ { print $2 " at 0x" $6 }' <<<"$table")"
  if [ -n "$off" ] || ! grep -q '\.text' <<<"$table"; then
    echo "sections off a page boundary in the file:" ${off:-"(no section table read)"}
    return 1
  fi
}
for exe in "$BUILD/win/Tarvelo.exe" "$BUILD/win64/Tarvelo.exe"; do
  run_check "every section of $exe starts at a page boundary in the file" sections_on_pages "$exe"
done

# --- the banner's arithmetic in the 32-bit product -----------------------------
# The i686 compiler does float work on the x87 unit, which made the banner's
# decode and scale cost twice their SSE figure (and SSE2 is not on every CPU
# that 32-bit Windows runs on): they keep to integers. The linker's map gives
# each function's place in the exe, and none of the functions from their two
# sources may hold an x87 instruction (all of which begin with "f").
banner_without_x87() {  # $1 = exe, $2 = its linker map
  local name addr size stop n found=0 bad=0
  while read -r name addr size; do
    found=$((found + 1))
    stop="$(printf '0x%x' $((addr + size)))"
    n="$(i686-w64-mingw32-objdump -d --no-show-raw-insn --start-address="$addr" --stop-address="$stop" "$1" |
      grep -cE '^ +[0-9a-f]+:'$'	''f[a-z0-9]* ' || true)"
    if [ "$n" -gt 0 ]; then
      echo "$n x87 instructions in $(c++filt <<<"${name#.text\$}")"
      bad=$((bad + 1))
    fi
  done < <(awk '
    /^ \.text\$/ { name = $1; if (NF >= 4) { addr = $2; size = $3; obj = $4 } else { getline; addr = $1; size = $2; obj = $3 }
                   if (obj ~ /\((image|picture_resource)\.cpp\.obj\)$/ && size != "0x0") print name, addr, size }' "$2")
  echo "$found functions of core/image.cpp and win32/picture_resource.cpp in $1"
  [ "$found" -gt 0 ] && [ "$bad" -eq 0 ]
}
run_check "no x87 instruction in the banner's functions of $PRODUCT" \
  banner_without_x87 "$PRODUCT" "$BUILD/win/Tarvelo.map"

# --- under Wine ---------------------------------------------------------------
wine_env_init "$WIN"
rm -rf "$WIN/screenshots" "$WIN/ui-tmp" "$BUILD/screenshots"

if start_screen "$MAIN_SCREEN"; then
  run_doctest "win32_tests ($MAIN_SCREEN)" 300 "$WINE" "$WIN/win32_tests.exe"
  other_suites="$(printf 'screen-%s,' "${OTHER_SCREENS[@]}")"
  run_doctest "ui_tests ($MAIN_SCREEN)" 600 "$WINE" "$WIN/ui_tests.exe" "-tse=${other_suites%,},product,codepage"
  # Wine takes the ANSI code page from the locale a process starts in (it
  # need not be installed): Russian, code page 1251.
  run_doctest "ui_tests ($MAIN_SCREEN, ANSI code page 1251)" 120 env LC_ALL=ru_RU.UTF-8 "$WINE" "$WIN/ui_tests.exe" -ts=codepage
else
  echo "!! Wine on a $MAIN_SCREEN display did not start"
  failed=$((failed + 2))
fi

for screen in "${OTHER_SCREENS[@]}"; do
  run_doctest_on_screen "$screen" "" "ui_tests ($screen)" 180 "$WINE" "$WIN/ui_tests.exe" "-ts=screen-$screen"
done

for dpi in 144 192; do
  run_doctest_on_screen 1920x1080 "$dpi" "ui_tests (1920x1080 at $dpi DPI)" 180 \
    "$WINE" "$WIN/ui_tests.exe" "-ts=layout,screen-1920x1080"
done

# --- the i686 product -----------------------------------------------------------
# Only the 32-bit programs run emulated; the x86_64 harness, the fakes and
# Xvfb stay native. An emulated 32-bit Wine process needs about a minute to
# start, and the emulated product answers slowly: every wait of the harness
# may take 30 times as long.
product_summary=("i686 product: $PRODUCT ($(pe_architecture "$PRODUCT"))")
if [ "$WINE32_MODE" = none ]; then
  product_summary[0]+=" not run: $WINE32_WHY"
else
  if [ "$WINE32_MODE" = emulated ]; then
    how="under 32-bit Wine emulated by qemu-user (binfmt_misc entry $WINE32_VIA)"
    scale=30
    limit=600
  else
    how="under 32-bit Wine, natively"
    scale=1
    limit=180
  fi
  product_summary[0]+=" $how:"
  if start_screen "$MAIN_SCREEN"; then
    started=$SECONDS
    run_doctest "product: $PRODUCT $how, driven by $BUILD/win64/ui_tests.exe" "$limit" \
      env TARVELO_UI_TIME_SCALE="$scale" "$WINE64" "$BUILD/win64/ui_tests.exe" -ts=product
    product_summary+=("  smoke test (ui_tests suite \"product\"): $last_passed passed, $last_failed failed in $((SECONDS - started)) s")
    if [ "$WIN" != "$BUILD/win" ]; then
      # Emulated, the test that watches the flush through this exe's import
      # slots crashed qemu-i386 in 7 of 22 runs ("uncaught target signal 11",
      # no output, every time inside that test; 0 of 9 runs without it). The
      # x86_64 run above checks the same adapter code with it.
      skip=()
      [ "$WINE32_MODE" = emulated ] && skip=("-tce=on disk: new content is flushed before*")
      started=$SECONDS
      run_doctest "win32_tests (i686) $how" "$limit" "$WINE64" "$BUILD/win/win32_tests.exe" "${skip[@]}"
      product_summary+=("  $BUILD/win/win32_tests.exe: $last_passed passed, $last_failed failed in $((SECONDS - started)) s")
    fi
  else
    echo "!! Wine on a $MAIN_SCREEN display did not start"
    failed=$((failed + 1))
    product_summary+=("  not run: Wine on a $MAIN_SCREEN display did not start")
  fi
fi

# Leave the prefix at 100 % for whoever uses it next.
wine_set_dpi 96
cleanup

# --- screenshots --------------------------------------------------------------
if compgen -G "$WIN/screenshots/*.bmp" >/dev/null; then
  mkdir -p "$BUILD/screenshots"
  for bmp in "$WIN"/screenshots/*.bmp; do
    /usr/bin/convert "$bmp" "$BUILD/screenshots/$(basename "${bmp%.bmp}").png" ||
      echo "!! cannot convert $bmp"
  done
  echo "Screenshots: $BUILD/screenshots/"
fi

printf '%s\n' "${product_summary[@]}"
closing_lines
[ "$failed" -eq 0 ]
