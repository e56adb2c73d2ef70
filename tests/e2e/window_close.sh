#!/usr/bin/env bash
# The real game under X: its window has the game's title and an 800x600 client area, and
# closing it ends the program with status 0 and no "Error" window. So does its window
# destroyed outright by another program, which the game tells on its error stream.
. "$(dirname "$0")/lib.sh"
e2e_init window_close "$@"
make_workdir
start_game
size=$("$XWIN" size "$TITLE") || fail "no window named '$TITLE'"
[ "$size" = "800x600" ] || fail "client area $size, expected 800x600"
sleep 0.5
close_game

# What the game keeps in its folder (the saves, the script saves) stays as it was.
kept() { (cd "$WORK" && find GameData/Save GameData/Text -type f -exec md5sum {} + | sort); }
before=$(kept)
start_game
sleep 0.5
destroy_game
[ "$(kept)" = "$before" ] || fail "the game's files changed when its window was destroyed"
grep -q "destroyed by another program" "$ART/game.err" || fail "the game did not tell that its window was destroyed"
pass "window closed, and destroyed: exit status 0 both times"
