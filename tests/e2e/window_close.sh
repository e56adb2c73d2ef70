#!/usr/bin/env bash
# The real game under X: its window has the game's title and an 800x600 client area, and
# closing it ends the program with status 0 and no "Error" window.
. "$(dirname "$0")/lib.sh"
e2e_init window_close "$@"
make_workdir
start_game
size=$("$XWIN" size "$TITLE") || fail "no window named '$TITLE'"
[ "$size" = "800x600" ] || fail "client area $size, expected 800x600"
sleep 0.5
close_game
pass "window closed, exit status 0"
