#!/usr/bin/env bash
# The player's road into a battle and through it, on the real binary: the title loads save
# slot 1 (the desert open at its first stage), the town map's desert window offers "Stage1",
# whose stage (a standing target 6 units ahead carrying 150, no stories) starts the battle.
# The head-up display shows; Space held fires until the enemy count goes to 0; the coins blink
# out, the clear fades and the save menu comes. A second run removes the stage file: choosing
# the stage comes back to the town map.
. "$(dirname "$0")/lib.sh"
e2e_init battle_clear "$@"
make_workdir
store_fixture BattleSlot.Dat GameData/Save/SaveData1.Dat
store_fixture StandingTargetStage.stg GameData/Stage/ガルム砂漠1.stg

# Title -> "ロード" -> slot 1 -> the town map.
load_slot_into_town() {
  load_slot1 "$1"
  wait_for "$1-town" 20 town_map_shown "$1-town" || fail "the town map with the desert's window was not reached"
  no_error "town map"
}

# The head-up display of the battle: the HP (300) in orange digits in the last three of five
# 40 x 50 cells from (10, 20); the seconds in yellow from (330, 20); the caption "敵残数" in
# green at (550, 20); the enemy count in green in the last 30 x 40 cell from (600, 20).
orange() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 180 255 0 255 0 90)" -gt "$6" ]; }
yellow() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 150 255 100 255 0 70)" -gt "$6" ]; }
green() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 0 90 100 255 0 90)" -gt "$6" ]; }
hp_shown() { battle_hp_shown "$1"; }
display_shown() {
  hp_shown "$1" && yellow "$1" 405 20 50 35 100 && green "$1" 550 20 64 18 200 && green "$1" 720 20 30 40 40
}

start_game
load_slot_into_town 1
choose_desert_stage 2
wait_for 3-battle 20 display_shown 3-battle || fail "no battle display (HP, seconds, caption, enemy count)"
no_error battle
# The fight: the tanks in the middle and at the bottom, lit.
sleep 1
shot 3-fight
region_lit 3-fight 300 380 200 150 || fail "no player's tank at the bottom of the screen"

# Space held fires straight shots at the target ahead until the count's digit changes (1 to 0).
shot 4-count1
hold space
wait_for 4-count0 20 changed 4-count0 4-count1 720 20 30 40 || fail "the enemy count did not change from 1"
release space
green 4-count0 720 20 30 40 40 || fail "no enemy count after the hit"
no_error "the target destroyed"

# The coins blink out (about 7 s after the wreck is gone), the clear fades the battle out and
# the save menu's table fades in at (100, 50).
display_gone() { ! hp_shown "$1"; }
wait_for 5-faded 40 display_gone 5-faded || fail "the battle did not fade out after the clear"
wait_for 5-save-menu 20 save_menu_shown 5-save-menu || fail "no save menu after the clear"
no_error "save menu"
close_game

# Second run: the stage file is gone; the chosen stage leads back to the town map.
stage="$WORK/$(stored_name GameData/Stage/ガルム砂漠1.stg)"
[ -f "$stage" ] || fail "no stored stage file at $stage"
rm "$stage"
start_game
load_slot_into_town 6
choose_desert_stage 7
town_gone() { ! town_map_shown "$1"; }
wait_for 8-leaving 20 town_gone 8-leaving || fail "the town map did not fade out into the battle"
wait_for 8-town 20 town_map_shown 8-town || fail "a missing stage file did not lead back to the town map"
no_error "missing stage file"
grep -q "battle not started: the stage file cannot be read" "$ART/game.err" || fail "no line on the error stream"
close_game
pass "title -> slot 1 -> town map -> Stage1 -> battle cleared -> save menu; a missing stage back to the town map"
