#!/usr/bin/env bash
# Both shops as a player meets them. The SaveSlot.Dat fixture (12,345 money, three standard
# caterpillars) is loaded from slot 1; on the town map the city's "ruzoza" fades into the
# parts shop, where "高速キャタピラ" (1,800) is bought; "外に出る" leads back to the town map,
# whose "daz" fades into the customize shop, where the new caterpillar is raised to level 2
# (800); "外に出る" again, and the town map. Each step is checked on a screenshot.
. "$(dirname "$0")/lib.sh"
e2e_init shops "$@"
make_workdir
store_fixture SaveSlot.Dat GameData/Save/SaveData1.Dat
start_game

load_slot1 0

# The parts shop ("ruzoza", city row 3) sells 高速キャタピラ, the second caterpillar for sale;
# the customize shop ("daz", row 2) raises it, the last of those owned, to level 2.
shop_visit 1 parts 3 Right
shop_visit 2 customize 2 Left

wait_for 30-town 20 town_map_lit 30-town || fail "the customize shop did not return to the town map"
no_error "town map"
close_game
pass "load -> town map -> ruzoza: 高速キャタピラ bought -> town map -> daz: raised to level 2 -> town map"
