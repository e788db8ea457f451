#!/bin/sh
# Runs examples/run, the loop on the bundled examples (GPX -> CSV -> database
# -> CSV), and compares every file it writes byte for byte with the one in
# examples/expected/; in the database the creation and modification times
# (bytes 37 to 44) are masked with zeros.
# Usage: example_test.sh SOURCE_DIR BUILD_DIR
# After an intended change of output, refresh the files from out/ of
# `examples/run build`: copy both CSV files, and the database with
#   { head -c 36 out/Places.pdb; head -c 8 /dev/zero; tail -c +45 out/Places.pdb; } >examples/expected/Places.pdb
set -eu
source=$1 build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! bash "$source/examples/run" "$build" "$out/loop" >"$out/run.log" 2>&1; then
  cat "$out/run.log"
  echo "examples/run failed"
  exit 1
fi
{ head -c 36 "$out/loop/Places.pdb"; head -c 8 /dev/zero; tail -c +45 "$out/loop/Places.pdb"; } >"$out/masked.pdb"

status=0
for file in Places.csv export/Places.csv Handheld.csv export/Handheld.csv; do
  if ! cmp "$source/examples/expected/$file" "$out/loop/$file"; then
    diff "$source/examples/expected/$file" "$out/loop/$file" || true
    status=1
  fi
done
if ! cmp "$source/examples/expected/Places.pdb" "$out/masked.pdb"; then
  echo "differing bytes (offset from 1, expected, written; octal):"
  cmp -l "$source/examples/expected/Places.pdb" "$out/masked.pdb" | head -n 20
  status=1
fi
[ "$status" -eq 0 ] && echo "the loop wrote the expected Places.csv, Places.pdb, export/Places.csv and both Handheld.csv"
exit "$status"
