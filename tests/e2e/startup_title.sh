#!/usr/bin/env bash
# The real game on the generated GameData: start-up gets through to the title scene. After
# two seconds the game is still running, has shown no "Error" window and has written no
# "Error" text to its error stream; closing its window then ends it with status 0.
. "$(dirname "$0")/lib.sh"
e2e_init startup_title "$@"
make_workdir
start_game
sleep 2
no_error "within two seconds of opening the window"
! grep -q "Error" "$ART/game.err" || fail "the game reported an error"
close_game
pass "start-up reached the title; closed with status 0"
