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
town_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120; }
wait_for 05-town 20 town_shown 05-town || fail "slot 1 did not load into the town map"

# ---- The town map: the city's table, "ガレージ" ----
# The city's table opens under its label with "ガレージ" in its first row.
city_open() { [ "$(bright "$1" 380 428 110 22)" -gt 20 ]; }
# The garage's main buttons (left, 160 x 64 from (50, 50), 80 apart) and the sortie pilot's
# tank about (472, 264), the window point of (0.5, 0.25, 0); the box's second line.
buttons_shown() { region_lit "$1" 50 50 160 64 200 && region_lit "$1" 50 210 160 64 200; }
sortie_tank_shown() { region_lit "$1" 432 224 80 40 30; }
main_shown() { buttons_shown "$1" && sortie_tank_shown "$1"; }
enter_garage() {
  hold space
  wait_for "$1-city" 10 city_open "$1-city" || fail "Space did not open the city's table"
  release space
  hold space
  wait_for "$1-garage" 20 main_shown "$1-garage" || fail "\"ガレージ\" did not lead into the garage"
  release space
}
# The message box's text lines (from x 250): the first at y 435; without a blank line the
# next ones at 452 and 469; after one, at 470, 487 and 504. The face picture's shirt: blue
# for レイ, green for ミナ.
line_lit() { [ "$(bright "$1" 250 "$2" 450 15)" -gt 15 ]; }
shirt() { mean "$1" 70 505 90 25 | awk '{print $3 - $2}'; }
face_rei() { [ "$(shirt "$1")" -gt 20 ]; }
face_mina() { [ "$(shirt "$1")" -lt -20 ]; }
# The main page: "何をしますか？", an empty line, "現在の出撃者は、P です。".
main_page() { main_shown "$1" && line_lit "$1" 470 && ! line_lit "$1" 487; }
# The tank page ends with the caterpillar on the fifth line; the sortie tank is not drawn.
tank_page() { line_lit "$1" 504 && ! sortie_tank_shown "$1"; }
# The kind buttons beside the tank (160 x 64 from (230, 50), 80 apart).
kinds_shown() { region_lit "$1" 230 50 160 64 200 && region_lit "$1" 230 210 160 64 200; }
# The part grid right of the kind buttons, the chosen "ボディ" button alone.
grid_shown() {
  region_lit "$1" 470 120 300 80 15 && region_lit "$1" 230 130 160 64 200 && region_dark "$1" 230 50 160 64
}
# Holds KEY for at least 0.3 s (past a pass of the 0.1 s key gate, however the frames fall)
# and until COMMAND holds on screenshot NAME (at most SECONDS), then lets it go.
hold_until() {
  local key=$1 name=$2 seconds=$3
  shift 3
  hold "$key"
  sleep 0.3
  wait_for "$name" "$seconds" "$@" || { release "$key"; return 1; }
  release "$key"
}
# Takes screenshot NAME until the box's text stops changing (the page is typed out).
settle() {
  for _ in $(seq 1 40); do
    shot "$1"
    cp "$ART/$1.ppm" "$ART/$1-before.ppm"
    sleep 0.3
    shot "$1"
    changed "$1" "$1-before" 240 410 470 110 0 || return 0
  done
  fail "the page of $1 never finished typing"
}

enter_garage 06
wait_for 07-main 10 main_page 07-main || fail "no main page in the garage"
settle 07-main
face_rei 07-main || fail "the main page does not show レイ's face"
no_error garage

# ---- "装備変更": レイ's tank, "ボディ", the free "重装甲ボディ" ----
hold_until space 08-tanks 10 tank_page 08-tanks || fail "\"装備変更\" did not show the tanks and the tank page"
face_rei 08-tanks || fail "the first tank is not レイ's"
hold_until space 09-kinds 10 kinds_shown 09-kinds || fail "no kind buttons"
settle 09-kinds
hold_until Down 10-body 5 changed 10-body 09-kinds 300 150 50 60 || fail "Down did not move the cursor to \"ボディ\""
# The first body of the grid is レイ's: its page ends with "レイが装備中".
owned_page() { grid_shown "$1" && line_lit "$1" 469; }
hold_until space 11-grid 10 owned_page 11-grid || fail "no grid of bodies with the page of レイ's"
settle 11-grid
# Right: ミナ's body (its owner line changes); right again: the free one, whose page has no
# owner line.
hold_until Right 12-mina 5 changed 12-mina 11-grid 250 469 450 15 || fail "Right did not move in the grid"
settle 12-mina
line_lit 12-mina 469 && changed 12-mina 11-grid 250 469 450 15 || fail "the second body's page names no other owner"
free_page() { grid_shown "$1" && line_lit "$1" 452 && ! line_lit "$1" 469; }
hold_until Right 13-free 5 free_page 13-free || fail "Right did not reach the free body"
settle 13-free
# Space equips it: the message replaces the page and レイ's tank (top left) takes the heavy
# body.
equipped() { changed "$1" 13-free 250 435 450 15 && changed "$1" 13-free 40 60 160 110; }
hold_until space 14-equipped 5 equipped 14-equipped || fail "Space did not equip the free body"
no_error equipment
# Two seconds later the kind choice is back; B steps back to the tank page, B again to the
# main page.
wait_for 15-kinds 10 kinds_shown 15-kinds || fail "the kind choice did not come back after the message"
hold_until b 16-tanks 5 tank_page 16-tanks || fail "B did not return to the tank page"
hold_until b 17-main 5 main_page 17-main || fail "B did not return to the main page"
settle 17-main

# ---- "出撃者変更": ミナ ----
hold_until Down 18-sortie 5 changed 18-sortie 17-main 120 150 50 60 || fail "Down did not move to \"出撃者変更\""
question_page() { line_lit "$1" 435 && ! line_lit "$1" 470 && ! sortie_tank_shown "$1"; }
hold_until space 19-question 10 question_page 19-question || fail "no sortie question"
face_rei 19-question || fail "the question is not on レイ first"
hold_until Down 20-mina 5 face_mina 20-mina || fail "Down did not move the question to ミナ"
settle 20-mina
# Space decides: the message replaces the question, and two seconds later the main page
# names ミナ, with her face and her tank at the sortie place.
decided() { changed "$1" 20-mina 250 435 450 15; }
hold_until space 21-decided 5 decided 21-decided || fail "Space did not decide the sortie"
mina_main() { main_page "$1" && face_mina "$1" && changed "$1" 07-main 420 185 130 90; }
wait_for 22-main 10 mina_main 22-main || fail "the main page did not come back with ミナ's face and tank"
settle 22-main
no_error sortie

# ---- "外に出る" (up from the first button), the town map, and in again ----
hold_until Up 23-leave 5 changed 23-leave 22-main 120 230 50 60 || fail "Up did not move to \"外に出る\""
hold_until space 24-town 20 town_shown 24-town || fail "\"外に出る\" did not return to the town map"
no_error "back in town"
enter_garage 25
second_visit() { mina_main "$1" && changed "$1" 07-main 250 470 450 15; }
wait_for 26-again 10 second_visit 26-again || fail "the second visit does not show ミナ's page and tank"
settle 26-again
hold_until Up 27-leave 5 changed 27-leave 26-again 120 230 50 60 || fail "Up did not move to \"外に出る\" again"
hold_until space 28-town 20 town_shown 28-town || fail "the second \"外に出る\" did not return to the town map"
no_error "town again"
close_game
pass "town map -> garage: 重装甲ボディ on レイ, ミナ the sortie pilot, out and in again with ミナ shown"
