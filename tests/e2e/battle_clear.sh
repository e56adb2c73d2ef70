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

town_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120; }
stage1_shown() { [ "$(bright "$1" 93 148 60 24)" -gt 20 ]; }

# Title -> "ロード" -> slot 1 -> the town map.
load_slot_into_town() {
  load_slot1 "$1"
  wait_for "$1-town" 20 town_shown "$1-town" || fail "the town map with the desert's window was not reached"
  no_error "town map"
}

# The desert's window (Down from the city's), its table (Space), its Stage1 (Space): the map
# fades out into the battle. The keys are held until the screen shows what they did.
choose_desert_stage1() {
  sleep 2  # the map's fade-in
  shot "$1-still"
  hold Down
  wait_for "$1-down" 10 changed "$1-down" "$1-still" 50 114 28 28 || fail "Down did not move to the desert's window"
  release Down
  hold space
  wait_for "$1-table" 10 stage1_shown "$1-table" || fail "Space did not open the desert's table"
  release space
  sleep 0.3
  press space
}

# The head-up display of the battle: the HP (300) in orange digits in the last three of five
# 40 x 50 cells from (10, 20); the seconds in yellow from (330, 20); the caption "敵残数" in
# green at (550, 20); the enemy count in green in the last 30 x 40 cell from (600, 20).
orange() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 180 255 0 255 0 90)" -gt "$6" ]; }
yellow() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 150 255 100 255 0 70)" -gt "$6" ]; }
green() { [ "$(colored "$1" "$2" "$3" "$4" "$5" 0 90 100 255 0 90)" -gt "$6" ]; }
hp_shown() { orange "$1" 90 20 120 50 300; }
display_shown() {
  hp_shown "$1" && yellow "$1" 405 20 50 35 100 && green "$1" 550 20 64 18 200 && green "$1" 720 20 30 40 40
}

start_game
load_slot_into_town 1
choose_desert_stage1 2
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
save_menu_shown() { [ "$(bright "$1" 100 50 160 90 150)" -gt 60 ]; }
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
choose_desert_stage1 7
town_gone() { ! town_shown "$1"; }
wait_for 8-leaving 20 town_gone 8-leaving || fail "the town map did not fade out into the battle"
wait_for 8-town 20 town_shown 8-town || fail "a missing stage file did not lead back to the town map"
no_error "missing stage file"
grep -q "battle not started: the stage file cannot be read" "$ART/game.err" || fail "no line on the error stream"
close_game
pass "title -> slot 1 -> town map -> Stage1 -> battle cleared -> save menu; a missing stage back to the town map"
