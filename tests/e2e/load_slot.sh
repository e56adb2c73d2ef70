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

# The prompt under the title shows once the title's fade-in is over (it then blinks).
prompt_shown() { [ "$(bright "$1" 320 480 300 40 100)" -gt 30 ]; }
menu_shown() { [ "$(bright "$1" 20 440 175 90)" -gt 100 ]; }
# The slot table opens beside the first menu, at about (200, 415)-(595, 500), with the
# stored slot's save time as its first row.
slots_shown() { [ "$(bright "$1" 200 420 400 120)" -gt 100 ]; }

wait_for 1-title 20 prompt_shown 1-title || fail "no prompt under the title"
# The title acts on a held decide at every pass of its key gate, so the press that shows the
# menu may open the slot table as well; taps (shorter than the gate) go on from there.
press space
wait_for 2-menu 5 menu_shown 2-menu || fail "no menu"
opened=0
for i in $(seq 1 10); do
  shot "3-slots$i"
  slots_shown "3-slots$i" && { opened=1; break; }
  tap space
done
[ $opened = 1 ] || fail "the slot table did not open: is slot 1 read?"
# Once the title has seen the tap it fades out (about 1.5 s) and the slot table goes with it;
# until then tap again.
slots_gone() { ! slots_shown "$1"; }
tap_until space 4-leaving 5 4 slots_gone 4-leaving || fail "slot 1 was not loaded"
# The slot's two places (the desert and the valley) show beside the city.
town_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120 && label_shown "$1" 480 100; }
wait_for 4-town 20 town_shown 4-town || fail "slot 1 did not load into the town map with its two places"
no_error town
close_game
pass "the stored slot loads from the title"
