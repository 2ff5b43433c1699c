#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a fixed number of inputs.
# Corpora grow under <build>/corpus, crash inputs land under <build>/artifacts.
set -euo pipefail
dir="$1"
runs="${2:-20000}"
shopt -s nullglob
found=0
failed=0
mkdir -p "$dir/artifacts"
for f in "$dir"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name="$(basename "$f")"
  corpus="$dir/corpus/$name"
  log="$dir/artifacts/$name.log"
  mkdir -p "$corpus"
  echo "fuzz: $name ($runs runs)"
  if "$f" -runs="$runs" -max_len=70000 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/artifacts/$name-" "$corpus" >"$log" 2>&1; then
    tail -n 1 "$log"
  else
    failed=1
    echo "fuzz: $name FAILED (log: $log)"
    grep -v '^    #' "$log" | tail -n 25
  fi
done
[ "$found" = 1 ] || echo "fuzz: no targets"
exit "$failed"
