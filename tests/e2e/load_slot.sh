#!/usr/bin/env bash
# A saved game written into the work folder at test time (the SaveSlot.Dat fixture as save
# slot 1) is offered by the title: space shows the menu on "ロード", space opens the slot
# table, space loads slot 1, and the title fades out into the town map with the slot's two
# places. Without a readable slot "ロード" is disabled and the menu would stay.
. "$(dirname "$0")/lib.sh"
e2e_init load_slot "$@"
make_workdir
store_fixture SaveSlot.Dat GameData/Save/SaveData1.Dat
start_game

open_slot_table 1
# Once the title has seen the tap it fades out (about 1.5 s) and the slot table goes with it;
# until then tap again.
slots_gone() { ! slot_table_shown "$1"; }
tap_until space 4-leaving 5 4 slots_gone 4-leaving || fail "slot 1 was not loaded"
# The slot's two places (the desert and the valley) show beside the city.
town_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120 && label_shown "$1" 480 100; }
wait_for 4-town 20 town_shown 4-town || fail "slot 1 did not load into the town map with its two places"
no_error town
close_game
pass "the stored slot loads from the title"
