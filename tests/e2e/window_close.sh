#!/usr/bin/env bash
# The real game under X: its window has the game's title and an 800x600 client area, and
# closing it ends the program with status 0 and no "Error" window.
set -u
GAME=$1 XWIN=$2 WORKDIR=$3
cd "$WORKDIR"
"$GAME" >game.out 2>&1 &
pid=$!
title="Tobrinax Pelk Ver0.80"
for _ in $(seq 1 100); do
  "$XWIN" exists "$title" && break
  sleep 0.1
done
size=$("$XWIN" size "$title") || { echo "no window named '$title'"; cat game.out; kill $pid; exit 1; }
[ "$size" = "800x600" ] || { echo "client area $size, expected 800x600"; kill $pid; exit 1; }
sleep 0.5
"$XWIN" close "$title"
for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  if "$XWIN" exists "Error"; then echo "an Error window appeared"; kill $pid; exit 1; fi
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "the game did not end after closing"; kill $pid; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat game.out; exit 1; }
echo "window closed, exit status 0"
