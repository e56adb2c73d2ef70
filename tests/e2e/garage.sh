#!/usr/bin/env bash
# The garage on a saved game: the SaveSlot.Dat fixture as slot 1 is loaded from the title into
# the town map, whose city row "ガレージ" fades into the garage. There "装備変更" puts the free
# "重装甲ボディ" on レイ's tank, "出撃者変更" sends ミナ out, "外に出る" fades back to the town
# map, and a second visit shows ミナ's page and tank at the sortie place; out again. Each stage
# is checked on a screenshot. The garage acts once on a held key, so keys are held until the
# screen shows what they did.
. "$(dirname "$0")/lib.sh"
e2e_init garage "$@"
make_workdir
store_fixture SaveSlot.Dat GameData/Save/SaveData1.Dat
start_game

load_slot1 title-
wait_for 05-town 20 town_map_shown 05-town || fail "slot 1 did not load into the town map"

# The first visit: 重装甲ボディ on レイ, ミナ the sortie pilot, out to the town map.
garage_equip_and_sortie ""

# In again: ミナ's page and tank; "外に出る" (up from the first button) once more.
garage_enter 25
second_visit() { garage_mina_main "" "$1" && changed "$1" 07-main 250 470 450 15; }
wait_for 26-again 10 second_visit 26-again || fail "the second visit does not show ミナ's page and tank"
garage_settle 26-again
hold_until Up 27-leave 5 changed 27-leave 26-again 120 230 50 60 || fail "Up did not move to \"外に出る\" again"
hold_until space 28-town 20 town_map_shown 28-town || fail "the second \"外に出る\" did not return to the town map"
no_error "town again"
close_game
pass "town map -> garage: 重装甲ボディ on レイ, ミナ the sortie pilot, out and in again with ミナ shown"
