#!/usr/bin/env bash
# A whole game as a player plays it, on the real binary from an empty Save folder:
#  1. the title, "最初から始める", the prologue's pages, the town map of the new game;
#  2. the garage: the free 重装甲ボディ on レイ's tank, ミナ sent out, back to the town map;
#  3. ruzoza (the parts shop): 高速キャタピラ bought for 1800, the money 3000 -> 1200;
#  4. daz (the customize shop): it raised to level 2 for 800, the money 400; the town map.
# With "town" as the fifth argument the run ends here (EndToEnd.TownPlaythrough). Else
# (EndToEnd.Playthrough), with ガルム砂漠1 and ガルム砂漠2 replaced by enemy-less copies that
# clear on their first fighting update (the first names the second as its next stage):
#  5. ガルム砂漠's Stage1: the battle, its clear, the save menu: "セーブする", "Data1:None", the
#     save; the battle of stage 2, its clear, the save menu: "セーブしない"; the town map, the
#     desert listing Stage1-3;
#  6. the game closed; the save of slot 1 deciphered and its words checked;
#  7. a new start: the title's "ロード" row enabled, Data1 with a date, Data2:None dimmed;
#     slot 1 loaded into the town map, the desert listing Stage1-2; closed.
# The expected money and grid places follow the shipped initial game and prices.
. "$(dirname "$0")/lib.sh"
MODE=${5:-full}
case $MODE in
  town) e2e_init town_playthrough "$1" "$2" "$3" "$4" ;;
  full) e2e_init playthrough "$1" "$2" "$3" "$4" ;;
  *) echo "unknown mode $MODE (town or full)" >&2; exit 2 ;;
esac
STARTED=$SECONDS
make_workdir
[ ! -e "$WORK/GameData/Save/SaveData1E.Dat" ] || fail "the generated GameData holds a save of slot 1"
if [ "$MODE" = full ]; then
  store_fixture EmptyDesert1.stg GameData/Stage/ガルム砂漠1.stg
  store_fixture EmptyDesert2.stg GameData/Stage/ガルム砂漠2.stg
fi
start_game

# ---- 1. The title, a new game, the prologue, the town map ----
wait_for 1-title 20 title_prompt_shown 1-title || fail "no prompt under the title"
# Space shows the menu, held until it shows; held on, it decides "ロード", which a game
# without saves has disabled.
hold space
wait_for 1-menu 5 title_menu_shown 1-menu || fail "no title menu"
release space
title_menu_to_row 1-cursor 2
# Without a save "ロード" is disabled: its text is dimmed, not white.
_load_row_white() { [ "$(bright "$1" 36 446 60 20)" -gt 40 ]; }
! _load_row_white "$TITLE_SHOT" || fail "\"ロード\" is enabled without a save"
_menu_gone() { ! title_menu_shown "$1"; }
hold space
wait_for 1-leaving 10 _menu_gone 1-leaving || fail "\"最初から始める\" did not leave the title"
release space
_box_has_text() { [ "$(prologue_box_text "$1")" -gt 40 ]; }
wait_for 1-prologue 30 _box_has_text 1-prologue || fail "no prologue text in the message box"
read_prologue 1-page
[ $PROLOGUE_PAGES -ge 3 ] || fail "only $PROLOGUE_PAGES different prologue pages were seen"
_town() { town_map_shown "$1" && region_lit "$1" 0 300 800 80; }
wait_for 1-town 20 _town 1-town || fail "the prologue did not lead to the town map with its two labels"
no_error "town map"
sleep 1  # the end of the map's fade-in

# ---- 2. The garage ----
garage_equip_and_sortie 2-

# ---- 3. The parts shop, 4. the customize shop ----
# The money, right-aligned green digits in 20 px cells ending at x 372 (y 318), is read by
# comparing cells: before the first purchase it is 3000 (the initial game's: four digits, the
# last three "0", the first "3"). 3000 - 1800 = 1200: the first two cells change, the last
# two stay "0", nothing stands before them; 1200 - 800 = 400: the first cell is empty, the
# second is neither "2" nor "0", the last two still "0". (The save checks 400 exactly.)
_cell() { echo $((292 + ($1 - 1) * 20)) 318 20 19; }
cell_same() { ! changed "$1" "$2" $(_cell "$3"); }
cell_empty() { [ "$(colored "$1" $(_cell "$2") 0 90 100 255 0 90)" -lt 5 ]; }
money_is() { fail "the money does not read $1 ($2)"; }
shop_visit 3 parts 3 Right
m3000=36-parts-price m1200=36-parts-thanks
cell_empty $m3000 0 && ! cell_empty $m3000 1 || money_is "four digits" "$m3000"
! cell_same $m1200 $m3000 1 && ! cell_same $m1200 $m3000 2 && cell_same $m1200 $m3000 3 \
  && cell_same $m1200 $m3000 4 && cell_empty $m1200 0 || money_is 1200 "$m1200"
shop_visit 4 customize 2 Left
m400=46-customize-thanks
cell_empty $m400 1 && ! cell_same $m400 $m1200 2 && ! cell_same $m400 $m3000 2 \
  && cell_same $m400 $m3000 3 && cell_same $m400 $m3000 4 || money_is 400 "$m400"
wait_for 4-town 20 town_map_lit 4-town || fail "the customize shop did not return to the town map"
no_error "town map after the shops"

if [ "$MODE" = town ]; then
  close_game
  pass "title -> new game -> prologue -> town -> garage -> ruzoza -> daz -> town ($((SECONDS - STARTED)) s)"
fi

# ---- 5. Two battles and their save menus ----
save_menu_gone() { region_dark "$1" 0 0 800 600 5; }
# The save menu's first table and its slot table (above and right of it: three rows 24 px apart
# from y 30; a row reads "DataN:None", its text ending before x 400, or "DataN:" and a date).
save_row() { menu_cursor_row "$1" 110 60 24 120 2; }
slot_row() { menu_cursor_row "$1" 272 30 24 330 3; }
# A battle of an enemy-less stage: the head-up display shows, the stage clears at once, the
# battle fades out and the save menu fades in.
battle_to_save_menu() {
  wait_for "$1-battle" 30 battle_hp_shown "$1-battle" || fail "no battle display ($1)"
  no_error "battle ($1)"
  wait_for "$1-cleared" 30 save_menu_gone "$1-cleared" || fail "the battle did not fade out after its clear ($1)"
  wait_for "$1-save-menu" 20 save_menu_shown "$1-save-menu" || fail "no save menu after the clear ($1)"
  sleep 2  # the end of the fade-in
  no_error "save menu ($1)"
}
slot_table_open() { [ "$(bright "$1" 270 28 340 72)" -gt 100 ]; }
slot_row_none() { [ "$(bright "$1" 400 $((30 + ($2 - 1) * 24)) 200 20)" -lt 5 ]; }
save_menu_leaving() { ! save_menu_shown "$1"; }
SAVE="$WORK/$(stored_name GameData/Save/SaveData1.Dat)"

choose_desert_stage 5-desert
battle_to_save_menu 5-stage1
[ "$(save_row 5-menu)" = 1 ] || fail "the save menu did not open on \"セーブしない\""
# Down to "セーブする" (a second Down would come back to "セーブしない"), each flick checked.
for i in $(seq 1 12); do
  flick Down
  row=$(save_row "5-down$i")
  [ "$row" = 2 ] && break
done
[ "$row" = 2 ] || fail "the cursor did not reach \"セーブする\""
# Decide: the slot table, on "Data1:None", every slot "None". Decide is held until the table
# shows: a slow frame can miss a flick, and a decide still held when the table opens saves
# nothing (a slot row takes only a new press).
hold_until space 5-slots 10 slot_table_open 5-slots || fail "\"セーブする\" did not open the slot table"
[ "$(slot_row 5-slots)" = 1 ] || fail "the slot table did not open on its first row"
for r in 1 2 3; do slot_row_none 5-slots $r || fail "slot row $r does not read \"Data$r:None\""; done
[ ! -e "$SAVE" ] || fail "slot 1 was saved before its row was decided"
# Decide on "Data1:None", a new press held until the menu fades: the save, then the fade-out
# into the battle of stage 2 (the menu takes no key while it fades).
sleep 0.3
hold_until space 5-saving 10 save_menu_leaving 5-saving || fail "\"Data1:None\" was not taken"
[ -s "$SAVE" ] || fail "no save file of slot 1 after its row was decided"
battle_to_save_menu 5-stage2
[ "$(save_row 5-menu2)" = 1 ] || fail "the second save menu did not open on \"セーブしない\""
cp "$SAVE" "$ART/saved-after-stage1.Dat"
hold_until space 5-no-save 10 save_menu_leaving 5-no-save || fail "\"セーブしない\" was not taken"
wait_for 5-town 30 town_map_lit 5-town || fail "the second save menu did not lead to the town map"
no_error "town map after the battles"
cmp -s "$SAVE" "$ART/saved-after-stage1.Dat" || fail "\"セーブしない\" changed the save of slot 1"
# desert_rows NAME ROWS: from the town map just shown, the desert's table opened: it lists
# Stage1 to StageROWS (up to the stage reached), rows 24 px apart under the label.
stage_row_shown() { [ "$(bright "$1" 93 $((148 + ($2 - 1) * 24)) 60 24)" -gt 20 ]; }
stage_row_missing() { [ "$(bright "$1" 93 $((148 + ($2 - 1) * 24)) 60 24)" -lt 5 ]; }
desert_rows() {
  local name=$1 rows=$2 r
  open_desert_table "$name"
  sleep 0.5
  shot "$name-rows"
  # Stage1 is the current row, in the cursor bar's colour (the wait above saw it white, when the
  # bar had blinked out); the others are white.
  for r in $(seq 2 "$rows"); do stage_row_shown "$name-rows" "$r" || fail "the desert's table has no Stage$r ($name)"; done
  stage_row_missing "$name-rows" $((rows + 1)) || fail "the desert's table lists more than $rows stages ($name)"
}
desert_rows 5-desert-after "3"
no_error "the desert's table"
close_game

# ---- 6. The save of slot 1 ----
"$WORDFILE" decipher --utf8 "$SAVE" "$ART/SaveData1.txt" >/dev/null || fail "the save of slot 1 does not decipher"
for other in 2 3; do
  [ ! -e "$WORK/$(stored_name GameData/Save/SaveData$other.Dat)" ] || fail "a save of slot $other was written"
done
# The words on one line, single spaces between them; a block's words between two markers; the
# entries (groups of N words) of such a block, sorted, one a line.
WORDS=" $(tr -s ' \t\r\n' '\n' <"$ART/SaveData1.txt" | grep -v '^$' | tr '\n' ' ')"
block() { local rest=${WORDS#* $1 }; [ "$rest" != "$WORDS" ] || fail "the save has no $1"; rest=${rest%% $2 *}; echo "$rest"; }
entries() { echo "$1" | tr ' ' '\n' | paste -d ' ' $(printf -- '- %.0s' $(seq 1 "$2")) | sort; }
expect() { [ "$2" = "$3" ] || { printf 'the save'"'"'s %s:\n%s\nexpected:\n%s\n' "$1" "$2" "$3"; fail "the save's $1 differ from the expected ones"; }; }
sorted() { printf '%s\n' "$@" | sort; }
[[ $WORDS =~ ^\ セーブ日時( [0-9]+){7}\ ／／ステージ情報\  ]] || fail "the save does not begin with its save time"
[[ $WORDS =~ \ 所持金\ 400\ $ ]] || fail "the save does not end with 所持金 400"
expect "places" "$(block ／／ステージ情報 ／／ステージ情報終わり)" "ガルム砂漠 1 2 1"
units=$(block ／／味方タンク情報 ／／味方タンク情報終わり)
[[ " $units " =~ \ 操縦者名\ ミナ\ タンクタイプ\ Player1\ キャラＩＤ\ 2\ 出撃フラグ\ 1\  ]] || fail "ミナ does not go out in the save: $units"
[[ " $units " =~ \ 操縦者名\ レイ\ タンクタイプ\ Player1\ キャラＩＤ\ 1\ 出撃フラグ\ 0\  ]] || fail "レイ still goes out in the save: $units"
expect "weapons" "$(entries "$(block ／／武器 ／／武器終わり)" 3)" \
  "$(sorted "ミサイル砲 1 レイ" "ガトリング砲 1 ミナ" "ミサイル砲 1 Nothing")"
expect "bodies" "$(entries "$(block ／／ボディ ／／ボディ終わり)" 3)" \
  "$(sorted "重装甲ボディ 1 レイ" "軽装甲ボディ 1 Nothing" "軽装甲ボディ 1 ミナ")"
expect "caterpillars" "$(entries "$(block ／／キャタピラ ／／キャタピラ終わり)" 3)" \
  "$(sorted "高速キャタピラ 2 Nothing" "標準キャタピラ 1 レイ" "標準キャタピラ 1 ミナ" "標準キャタピラ 1 Nothing")"

# ---- 7. A new start: the title offers slot 1 ----
start_game
open_slot_table 7
# The slot table beside the menu, three rows 24 px apart from (228, 420): "ロード" is enabled
# (white), Data1 shows its date (text beyond x 360), Data2 and Data3 read "None", dimmed
# (their text lit, none of it white).
slots=$SLOT_TABLE_SHOT
_load_row_white "$slots" || fail "\"ロード\" is not enabled with a save in slot 1"
slot_text() { bright "$slots" "$1" $((420 + ($2 - 1) * 24)) "$3" 20 "$4"; }
[ "$(slot_text 360 1 200 120)" -gt 200 ] || fail "slot row 1 shows no date"
for r in 2 3; do
  [ "$(slot_text 360 $r 200 120)" -lt 5 ] || fail "slot row $r is longer than \"Data$r:None\""
  [ "$(slot_text 228 $r 120 120)" -gt 100 ] || fail "slot row $r shows no text"
  [ "$(slot_text 228 $r 120 200)" -lt 5 ] || fail "slot row $r is not dimmed"
done
load_current_slot 7
wait_for 7-town 20 town_map_lit 7-town || fail "slot 1 did not load into the town map"
no_error "town map of slot 1"
desert_rows 7-desert 2
close_game
pass "title -> new game -> prologue -> town -> garage -> ruzoza -> daz -> two battles, one save -> town; slot 1 checked and loaded ($((SECONDS - STARTED)) s)"
