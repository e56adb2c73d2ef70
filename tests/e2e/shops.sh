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

# ---- Town map ----
town_shown() { label_shown "$1" 370 400 170 && region_lit "$1" 0 300 800 80; }
# The city's table: ガレージ, daz, ruzoza; the current row is the warm (orange) one.
city_row() { [ "$(mean "$1" 386 $((428 + ($2 - 1) * 26)) 115 20 | awk '{print $1 - $3}')" -gt 40 ]; }
# From the town map (cursor on the city) to the city row ROW, then decide on it. Keys are
# held until the screen shows what they did: the town map acts once on a held key.
choose_city_row() {
  local name=$1 row=$2 i
  wait_for "$name-town" 20 town_shown "$name-town" || fail "no town map ($name)"
  sleep 1  # the end of the fade-in
  hold space
  wait_for "$name-table" 10 city_row "$name-table" 1 || fail "the city's table did not open ($name)"
  release space
  for i in $(seq 2 "$row"); do
    hold Down
    wait_for "$name-row$i" 10 city_row "$name-row$i" "$i" || fail "Down did not reach city row $i ($name)"
    release Down
  done
  hold space
  wait_for "$name-leaving" 10 region_dark "$name-leaving" 0 300 800 80 || fail "city row $row did not fade the map ($name)"
  release space
  no_error "town map ($name)"
}

# ---- Shops ----
# A kind button (1 武器 … 4 外に出る) is pressed, standing 2 px right and down: its left border
# leaves the column x = 52, which is lit beside an unpressed button.
kind_pressed() { region_dark "$1" 52 $((70 + ($2 - 1) * 80)) 1 30; }
buttons_shown() { region_lit "$1" 52 150 1 30 150; }
# The yes/no pair beside the kinds.
question_shown() { region_lit "$1" 232 70 1 30 150; }
question_gone() { region_dark "$1" 232 70 1 30; }
# The page in the message box (the page cursor at its lower right left out), the grid
# (right of the buttons, above the box) and the money's five digits at (270, 320).
BOX="240 410 470 100"
GRID="400 40 400 320"
MONEY="270 318 100 19"
box_has_text() { [ "$(bright "$1" $BOX)" -gt 40 ]; }
# Waits until the page is typed out (two screenshots alike) into screenshot NAME.
page_typed() {
  local name=$1 i
  shot "$name"
  for i in $(seq 1 40); do
    sleep 0.3
    cp "$ART/$name.ppm" "$ART/$name-before.ppm"
    shot "$name"
    changed "$name" "$name-before" $BOX || return 0
  done
  return 1
}
# Into the shop (the buttons faded in, the greeting typed) and on through the greeting,
# one decide per typed page, until "武器" stands pressed.
through_greeting() {
  local name=$1 i
  wait_for "$name-shop" 20 buttons_shown "$name-shop" || fail "no kind buttons ($name)"
  wait_for "$name-greeting" 10 box_has_text "$name-greeting" || fail "no greeting in the box ($name)"
  for i in $(seq 1 10); do
    page_typed "$name-talk$i" || fail "a greeting page never finished typing ($name)"
    kind_pressed "$name-talk$i" 1 && return 0
    tap space
    sleep 0.2
  done
  fail "the greeting did not end in the kind column ($name)"
}
# Down to the kind button N.
kind_down_to() {
  local name=$1 n=$2 i
  for i in $(seq 2 "$n"); do
    hold Down
    wait_for "$name-kind$i" 5 kind_pressed "$name-kind$i" "$i" || fail "Down did not press kind $i ($name)"
    release Down
  done
}
# Decide on the caterpillars: the grid is drawn and the first part's page typed.
open_caterpillars() {
  local name=$1
  shot "$name-kinds"
  hold space
  wait_for "$name-grid" 5 changed "$name-grid" "$name-kinds" $GRID 200 || fail "no grid drawn ($name)"
  release space
  page_typed "$name-first" || fail "the first part's page never finished typing ($name)"
}
# KEY moves the grid's selection: the page of the part now selected replaces the last.
move_in_grid() {
  local name=$1 key=$2
  hold "$key"
  wait_for "$name" 5 changed "$name" "$3" $BOX || fail "$key did not show another part's page ($name)"
  release "$key"
  page_typed "$name-typed" || fail "the part's page never finished typing ($name)"
}
# Decide asks the price, decide on "はい" answers: the pair goes and the money changes.
buy() {
  local name=$1
  hold space
  wait_for "$name-question" 5 question_shown "$name-question" || fail "no yes/no question ($name)"
  release space
  page_typed "$name-price" || fail "the price question never finished typing ($name)"
  hold space
  wait_for "$name-answered" 5 question_gone "$name-answered" || fail "はい was not taken ($name)"
  release space
  page_typed "$name-thanks" || fail "the thanks never finished typing ($name)"
  changed "$name-thanks" "$name-price" $MONEY 10 || fail "the money did not change ($name)"
  no_error "$name"
}
# Cancel back to the kinds (the kind prompt replaces the page of screenshot LAST), down to
# "外に出る", decide: the picture fades out.
leave_shop() {
  local name=$1 last=$2
  hold b
  wait_for "$name-back" 5 changed "$name-back" "$last" $BOX || fail "B did not return to the kinds ($name)"
  release b
  hold Down
  wait_for "$name-out" 5 kind_pressed "$name-out" 4 || fail "Down did not press 外に出る ($name)"
  release Down
  hold space
  wait_for "$name-leaving" 10 region_dark "$name-leaving" 40 40 200 340 || fail "外に出る did not fade the shop out ($name)"
  release space
}

# A visit to the shop of city row ROW: through the greeting to the caterpillars, KEY to
# 高速キャタピラ (the second of the caterpillars for sale, the last of those owned), "はい" on
# its price, and out again.
visit() {
  local n=$1 shop=$2 row=$3 key=$4
  choose_city_row "${n}1" "$row"
  through_greeting "${n}2-$shop"
  kind_down_to "${n}3-$shop" 3
  open_caterpillars "${n}4-$shop"
  move_in_grid "${n}5-$shop-fast" "$key" "${n}4-$shop-first"
  buy "${n}6-$shop"
  leave_shop "${n}7-$shop" "${n}6-$shop-thanks"
}
# The parts shop ("ruzoza") sells it; the customize shop ("daz") raises it to level 2.
visit 1 parts 3 Right
visit 2 customize 2 Left

wait_for 30-town 20 town_shown 30-town || fail "the customize shop did not return to the town map"
no_error "town map"
close_game
pass "load -> town map -> ruzoza: 高速キャタピラ bought -> town map -> daz: raised to level 2 -> town map"
