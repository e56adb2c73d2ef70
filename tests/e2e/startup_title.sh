#!/usr/bin/env bash
# The real game on the generated GameData: start-up gets through to the title scene. After
# two seconds the game is still running, has shown no "Error" window and has written no
# "Error" text to its error stream; closing its window then ends it with status 0.
set -u
GAME=$1 XWIN=$2 WORKDIR=$3
cd "$WORKDIR"
[ -d GameData ] || { echo "no GameData in $WORKDIR"; exit 1; }
"$GAME" >startup.out 2>startup.err &
pid=$!
title="Tobrinax Pelk Ver0.80"
fail() { echo "$1"; echo "--- error stream:"; cat startup.err; kill $pid 2>/dev/null; exit 1; }
for _ in $(seq 1 100); do
  "$XWIN" exists "$title" && break
  kill -0 $pid 2>/dev/null || fail "the game ended during start-up"
  sleep 0.1
done
"$XWIN" exists "$title" || fail "no window named '$title'"
sleep 2
kill -0 $pid 2>/dev/null || fail "the game ended within two seconds of opening its window"
"$XWIN" exists "Error" && fail "an Error window appeared"
grep -q "Error" startup.err && fail "the game reported an error"
"$XWIN" close "$title"
for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the game did not end after closing"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status"
grep -q "Error" startup.err && fail "the game reported an error"
echo "start-up reached the title; closed with status 0"
