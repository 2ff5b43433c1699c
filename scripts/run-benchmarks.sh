#!/usr/bin/env bash
# Runs every benchmark program of a release build.
set -euo pipefail
dir="$1"
shopt -s nullglob
for b in "$dir"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
