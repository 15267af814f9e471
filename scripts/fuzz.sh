#!/bin/bash
# Fuzzes the INI entry writer with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang; libFuzzer comes with Debian's
# libclang-rt-14-dev).
#
#   scripts/fuzz.sh [BUILD] [SECONDS]            run for SECONDS (default 60)
#   scripts/fuzz.sh [BUILD] [SECONDS] --update   then merge what it found into
#                                                the kept corpus, minimised
#
# The kept corpus, tests/fuzz/corpus, is replayed by the native tests.
set -euo pipefail

build="${1:-build}/fuzz"
seconds="${2:-60}"
update="${3:-}"
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$root/tests/fuzz/corpus"
work="$build/found"
target="$build/ini_entry_writer_fuzz"

mkdir -p "$build" "$work" "$corpus"
# The writer with every plain source of its own layer and the layer below
# it, so that whatever it comes to need links here too (make test builds
# this target and runs it briefly, so that it cannot rot unseen).
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -ffunction-sections -Wl,--gc-sections \
  -I"$root" -I/usr/include/stb "$root/tests/fuzz/ini_entry_writer_fuzz.cpp" "$root"/run/*.cpp "$root"/core/*.cpp -o "$target"

# Small files keep the corpus small; 2 KB is many lines for this grammar.
"$target" -max_total_time="$seconds" -max_len=2048 -dict="$root/tests/fuzz/ini.dict" \
  -print_final_stats=1 -artifact_prefix="$build/" "$work" "$corpus"

if [ "$update" = "--update" ]; then
  merged="$build/merged"
  rm -rf "$merged"
  mkdir -p "$merged"
  "$target" -merge=1 -max_len=2048 "$merged" "$corpus" "$work"
  rm -f "$corpus"/*
  cp "$merged"/* "$corpus"/
  echo "kept corpus: $(ls "$corpus" | wc -l) files, $(du -sh "$corpus" | cut -f1)"
fi
