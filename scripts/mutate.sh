#!/usr/bin/env bash
# Mutation run over the lines of app/ core/ run/ info/ win32/ that changed
# since BASE (scripts/mutate.py makes, builds and tests the mutants and puts
# every file back). Usage: scripts/mutate.sh BUILD
#
#   BASE   the commit the changes are counted from. Default: the last tag
#          reachable from HEAD, else origin/main, else the local main (where
#          HEAD is not main itself), else HEAD~1; always the point where HEAD's
#          history meets it (git merge-base), so that what landed on main since
#          is not taken for this branch's change. The working tree's changes
#          (tracked files) count too.
#   FILES  path prefixes to look at, e.g. "run/" or "win32/kept_focus.cpp"
#   MAX    at most this many mutants, spread evenly over those found
#   LIST=1 lists the mutants; nothing is built or run
#
# Which build and tests see a mutant: core/ run/ info/ and the plain files of
# app/ the native build and core_tests; win32/ and app/ the Windows build
# that the Win32 and UI layers of scripts/test.sh run (wine-env.sh chooses),
# win32_tests.exe (win32/ only) and ui_tests.exe on a 1024x768 Xvfb at 96 DPI
# without the other screens' suites. The other displays and DPIs and the
# 1251 code page run are not run.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
BUILD="${1:-build}"

base="${BASE:-}"
if [ -z "$base" ]; then
  if base="$(git describe --tags --abbrev=0 2>/dev/null)"; then :
  elif git rev-parse -q --verify origin/main >/dev/null; then base=origin/main
  elif git rev-parse -q --verify main >/dev/null &&
       [ "$(git rev-parse main)" != "$(git rev-parse HEAD)" ]; then base=main
  else base=HEAD~1
  fi
fi
if ! base_commit="$(git merge-base "$base" HEAD 2>/dev/null)"; then
  echo "BASE=$base is no commit of this repository's history" >&2
  exit 2
fi
echo "BASE: $base ($(git log -1 --format='%h %s' "$base_commit" | cut -c1-70))"

# The Windows build's tests need Wine and a display only when a file of
# win32/ or app/ changed (among those FILES names).
wine_paths=()
for layer in app/ win32/; do
  if [ -z "${FILES:-}" ]; then wine_paths+=("$layer"); continue; fi
  for prefix in ${FILES//,/ }; do
    case "$prefix" in "$layer"*) wine_paths+=("$prefix") ;; esac
    case "$layer" in "$prefix"*) wine_paths+=("$layer") ;; esac
  done
done
wine_args=()
if [ "${LIST:-0}" != 1 ] && [ "${#wine_paths[@]}" -gt 0 ] &&
   [ -n "$(git diff --name-only "$base_commit" -- "${wine_paths[@]}")" ]; then
  # shellcheck source=scripts/wine-env.sh
  source scripts/wine-env.sh
  WIN="$BUILD/$(wine_build_flavour)"
  wine_env_init "$WIN"
  trap 'wine_env_cleanup >/dev/null 2>&1' EXIT
  if ! { xvfb_start 1024x768 && wine_prefix_ensure && wine_set_dpi 96 && wineserver_start; }; then
    echo "Wine on a 1024x768 display did not start" >&2
    exit 1
  fi
  wine_args=(--wine-build "$WIN")
fi

args=(--base "$base_commit" --build "$BUILD" --files "${FILES:-}" "${wine_args[@]}")
[ -z "${MAX:-}" ] || args+=(--max "$MAX")
[ "${LIST:-0}" != 1 ] || args+=(--list)
[ -z "${MUTATE_NATIVE_BUILD:-}" ] || args+=(--native-build "$MUTATE_NATIVE_BUILD")
[ -z "${MUTATE_NATIVE_TEST:-}" ] || args+=(--native-test "$MUTATE_NATIVE_TEST")

# The script puts the tree back on INT, TERM and HUP; a signal sent to this
# shell alone is passed on to it, and the shell waits until it has.
python3 scripts/mutate.py "${args[@]}" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM HUP
trap 'kill -INT "$child" 2>/dev/null' INT
status=0
while true; do
  wait "$child"
  status=$?
  # wait returns early when a trapped signal arrives; the script may still run.
  kill -0 "$child" 2>/dev/null || break
done
exit "$status"
