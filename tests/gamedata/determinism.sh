#!/usr/bin/env bash
# Runs the build's own GameData commands (as ninja lists them, generators already built)
# twice, into two scratch folders, and fails when the two folders differ in any byte.
#   determinism.sh <build dir>
set -euo pipefail
BUILD=$(cd "$1" && pwd)
TMP=$(mktemp -d /tmp/tpdetermXXXXXX)
trap 'rm -rf "$TMP"' EXIT
ninja -C "$BUILD" -t commands gamedata_check > "$TMP/all.txt"
# Only the commands that write into the data folder or its work folder; the compiles of the
# tools do not mention them.
grep -F -e "$BUILD/GameData" -e "$BUILD/gamedata-work" "$TMP/all.txt" > "$TMP/data.txt"
[ -s "$TMP/data.txt" ] || { echo "no GameData commands found" >&2; exit 1; }
for run in a b; do
  sed -e "s|$BUILD/GameData|$TMP/$run/GameData|g" -e "s|$BUILD/gamedata-work|$TMP/$run/work|g" \
    "$TMP/data.txt" > "$TMP/$run.sh"
  if grep -qF -e "$BUILD/GameData" -e "$BUILD/gamedata-work" "$TMP/$run.sh"; then
    echo "a command still writes into the build's own folder" >&2; exit 1
  fi
  mkdir -p "$TMP/$run/GameData" "$TMP/$run/work"  # ninja makes the folders of its outputs
  bash -e "$TMP/$run.sh" > "$TMP/$run.log" 2>&1 || { cat "$TMP/$run.log" >&2; exit 1; }
done
count=$(find "$TMP/a/GameData" -type f | wc -l)
[ "$count" -gt 0 ] || { echo "the commands made no files" >&2; exit 1; }
if ! diff -r "$TMP/a/GameData" "$TMP/b/GameData"; then
  echo "two runs of the GameData commands gave different bytes" >&2
  exit 1
fi
echo "$count files, the same bytes in both runs"
