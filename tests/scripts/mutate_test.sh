#!/usr/bin/env bash
# scripts/mutate.sh on a scratch copy of the sources with a file planted in
# run/ and a small native test of it (built with the host compiler in place
# of core_tests, so that it takes seconds): the planted lines yield mutants,
# the tested ones are caught, the untested one survives and is shown with its
# diff, the last line is the summary; and the tree is byte for byte what it
# was afterwards, also when the run is interrupted (SIGINT to its process
# group, as a terminal's Ctrl+C; SIGTERM to the script alone) while a mutant
# is in place. Exits non-zero when anything goes the wrong way.
# Usage: tests/scripts/mutate_test.sh
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir -p "$tree"
cp -r app core run info win32 scripts "$tree/"
cd "$tree" || exit 1
git_() { git -c user.name=test -c user.email=test@example.org -c init.defaultBranch=main "$@"; }
git_ init -q . && git_ add -A && git_ commit -qm base && git_ tag v1

[ ! -e run/planted.cpp ] || { echo "run/planted.cpp exists in the sources"; exit 1; }
cat >run/planted.cpp <<'EOF'
bool Above(int value, int limit)
{
    return value > limit;
}

int Doubled(int value)
{
    return value * 2;
}
EOF
# The test sees Above only; Doubled is the one left untested.
mkdir -p check
cat >check/planted_test.cpp <<'EOF'
bool Above(int value, int limit);
int Doubled(int value);
int main() { return Above(4, 3) && !Above(3, 3) && !Above(2, 3) ? 0 : 1; }
EOF
git_ add -A && git_ commit -qm planted
# What the run must leave alone: a change not committed and a file git does not know.
echo "// kept" >>core/game.h
echo "notes" >notes.txt

# Every file's bytes, the build folder and .git left out.
fingerprint() { find . -path ./.git -prune -o -path ./build -prune -o -type f -print0 | sort -z | xargs -0 sha256sum; }
before="$(fingerprint)"

failures=0
expect() {  # $1 = what, $2 = 0 when it holds
  if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "WRONG: $1"; failures=$((failures + 1)); fi
}
same_tree() {
  [ "$(fingerprint)" = "$before" ] && [ -z "$(find build/mutate/originals -type f 2>/dev/null)" ]
}

export MUTATE_NATIVE_BUILD="c++ -o build/planted_test check/planted_test.cpp run/planted.cpp"
export MUTATE_NATIVE_TEST="build/planted_test"

# --- a whole run, from the last tag ---------------------------------------------
output="$(scripts/mutate.sh build 2>&1)"
status=$?
echo "$output" | sed 's/^/    /'
expect "the run ends with status 0" "$status"
expect "it counts from the last tag" "$(grep -q '^BASE: v1 ' <<<"$output"; echo $?)"
summary="$(tail -n 1 <<<"$output")"
expect "the last line is the summary" "$(grep -Eq '^mutants: [0-9]+, caught: [0-9]+, survived: [0-9]+$' <<<"$summary"; echo $?)"
read -r n caught survived < <(sed -E 's/mutants: ([0-9]+), caught: ([0-9]+), survived: ([0-9]+)/\1 \2 \3/' <<<"$summary")
expect "the planted lines yield mutants, and the counts add up" \
  "$([ "${n:-0}" -ge 4 ] && [ $((caught + survived)) -eq "$n" ]; echo $?)"
expect "the mutants of the tested function are caught" "$([ "${caught:-0}" -ge 2 ]; echo $?)"
expect "the untested constant survives, shown with its diff" \
  "$(grep -A5 '^survived: run/planted.cpp:8 ' <<<"$output" | grep -qxF -- '+    return value * 3;'; echo $?)"
expect "its diff shows the original line" \
  "$(grep -A5 '^survived: run/planted.cpp:8 ' <<<"$output" | grep -qxF -- '-    return value * 2;'; echo $?)"
expect "nothing of the tested function is said to survive, nothing outside run/planted.cpp is mutated" \
  "$(! grep -E '^survived: ' <<<"$output" | grep -vq '^survived: run/planted.cpp:8 '; echo $?)"
expect "the tree is byte for byte as before" "$(same_tree; echo $?)"

# --- interrupted while a mutant is in place ---------------------------------------
# The test waits once it sees the untested line mutated, after saying so.
for how in "INT to the process group" "TERM to the script"; do
  rm -f build/waiting
  export MUTATE_NATIVE_TEST="sh -c 'if grep -q \"value \\* 3\" run/planted.cpp; then touch build/waiting; sleep 60; fi; build/planted_test'"
  setsid env BASE=HEAD~1 FILES=run/ scripts/mutate.sh build >"$scratch/log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do [ -e build/waiting ] && break; sleep 0.1; done
  expect "($how) the mutant was in place" "$([ -e build/waiting ] && grep -q 'value \* 3' run/planted.cpp; echo $?)"
  if [ "$how" = "INT to the process group" ]; then kill -INT -- "-$pid"; else kill -TERM "$pid"; fi
  started=$SECONDS
  wait "$pid"
  status=$?
  expect "($how) the run stops at once, not after the test's wait" "$([ $((SECONDS - started)) -lt 30 ]; echo $?)"
  expect "($how) the run ends with a failure status" "$([ "$status" -ne 0 ]; echo $?)"
  expect "($how) it says it was interrupted, and prints no summary" \
    "$(grep -q 'interrupted' "$scratch/log" && ! grep -q '^mutants: ' "$scratch/log"; echo $?)"
  expect "($how) the tree is byte for byte as before" "$(same_tree; echo $?)"
  if [ "$failures" -ne 0 ]; then sed 's/^/    /' "$scratch/log"; fi
done

echo "mutate.sh: $failures wrong"
[ "$failures" -eq 0 ]
