#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a fixed number of inputs.
set -euo pipefail
dir="$1"
runs="${2:-20000}"
shopt -s nullglob
found=0
for f in "$dir"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name="$(basename "$f")"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name ($runs runs)"
  "$f" -runs="$runs" -max_len=70000 -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
done
[ "$found" = 1 ] || echo "fuzz: no targets"
