# Helpers of the end-to-end tests: the real game started under X in a work folder of its
# own, driven by key presses (xdotool) and checked on screenshots (xwin). A test script is
# registered in tests/CMakeLists.txt with tp_e2e_test, which passes GAME XWIN BUILD WORDFILE
# (and the source tree in TP_SOURCE_DIR), and reads:
#
#   #!/usr/bin/env bash
#   . "$(dirname "$0")/lib.sh"
#   e2e_init my_test "$@"
#   make_workdir
#   store_fixture SaveSlot.Dat GameData/Save/SaveData1.Dat
#   start_game
#   wait_for 1-title 20 region_lit 1-title 90 100 630 100 || fail "no title picture"
#   press space
#   ...
#   close_game
#   pass "what was shown"
#
# Screenshots go to BUILD/e2e-artifacts/NAME/ and stay there when the test fails; the work
# folder is BUILD/e2e-work/NAME/. Keys are xdotool key names (space, Down, b, z, Escape).
#
# Globals after e2e_init: GAME XWIN BUILD WORDFILE NAME ART WORK TITLE, and SOURCE (the
# source tree, from TP_SOURCE_DIR, which tp_e2e_test sets; empty when run by hand without it);
# after start_game: PID (the game's process) and WIN (its X window id); after scratch_dir:
# SCRATCH. A script that cannot run where it is ends with skip (exit 77, which ctest reports
# as skipped).

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TITLE="Tobrinax Pelk Ver0.80"
PID=""
WIN=""
SCRATCH=""

# e2e_init NAME GAME XWIN BUILD [WORDFILE]
#   Names the test, takes the programs from the arguments CMake passes, and makes a fresh
#   artifacts folder. The key bindings are the defaults (a config folder of the test's own).
e2e_init() {
  set -u
  NAME=$1
  GAME=$(realpath "$2") XWIN=$(realpath "$3") BUILD=$(realpath "$4")
  WORDFILE=$(realpath "${5:-$BUILD/tools/wordfile}")
  SOURCE=${TP_SOURCE_DIR:-}
  ART="$BUILD/e2e-artifacts/$NAME"
  WORK="$BUILD/e2e-work/$NAME"
  rm -rf "$ART"
  mkdir -p "$ART"
  export XDG_CONFIG_HOME="$WORK/config"
  trap _e2e_exit EXIT
}

# make_workdir
#   WORK becomes a folder with the build's generated GameData: the word-file folders (Data,
#   Save, Stage, Text) copied, so the test may write and replace files in them (the game
#   writes its saves there), the large read-only folders (Texture, XFile, Music) linked.
make_workdir() {
  [ -d "$BUILD/GameData/Data" ] || fail "no generated GameData in $BUILD (the gamedata target)"
  rm -rf "$WORK"
  mkdir -p "$WORK/GameData" "$WORK/config"
  local entry sub
  for entry in "$BUILD"/GameData/*; do
    sub=$(basename "$entry")
    case $sub in
      Data | Save | Stage | Text) cp -r "$entry" "$WORK/GameData/$sub" ;;
      *) ln -s "$entry" "$WORK/GameData/$sub" ;;
    esac
  done
}

# scratch_dir
#   SCRATCH becomes a fresh folder outside the build and the source tree (in TMPDIR, else
#   /tmp), removed when the script ends however it ends.
scratch_dir() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tp-$NAME.XXXXXX") || fail "no scratch folder"
}

# stored_name GAMEPATH
#   Prints the name a word file is stored under: an "E" before the path's first ".".
stored_name() {
  local path=$1
  case $path in
    *.*) echo "${path%%.*}E.${path#*.}" ;;
    *) echo "$path" ;;
  esac
}

# store_word_file GAMEPATH [PLAIN]
#   Enciphers plain UTF-8 text (the file PLAIN, else standard input) into the work folder as
#   the game file GAMEPATH (slashes, relative to the work folder: GameData/Save/SaveData1.Dat).
store_word_file() {
  local path=$1 plain=${2:--} stored
  stored="$WORK/$(stored_name "$path")"
  mkdir -p "$(dirname "$stored")"
  if [ "$plain" = - ]; then
    plain="$ART/plain-$(basename "$path")"
    cat >"$plain"
  fi
  "$WORDFILE" encipher --utf8 "$plain" "$stored" >/dev/null || fail "could not store $path"
}

# store_fixture FIXTURE GAMEPATH
#   store_word_file with a plain fixture of tests/e2e/fixtures: SaveSlot.Dat (a saved game
#   with two places open and 12,345 money), OneEnemyStage.stg (the desert arena with one
#   weak enemy and no stories).
store_fixture() {
  [ -f "$E2E_LIB_DIR/fixtures/$1" ] || fail "no fixture $1"
  store_word_file "$2" "$E2E_LIB_DIR/fixtures/$1"
}

# start_game
#   Starts the game in the work folder (standard output and error into the artifacts) and
#   waits for its window: PID and WIN are set.
start_game() {
  (cd "$WORK" && exec "$GAME" >"$ART/game.out" 2>"$ART/game.err") &
  PID=$!
  find_window 10
}

# find_window [SECONDS]
#   Waits (10 s by default) until the game's window is mapped and gives it the focus; WIN.
find_window() {
  local tries=$((${1:-10} * 10))
  for _ in $(seq 1 $tries); do
    "$XWIN" exists "$TITLE" && break
    kill -0 "$PID" 2>/dev/null || fail "the game ended during start-up"
    sleep 0.1
  done
  "$XWIN" exists "$TITLE" || fail "no window named '$TITLE'"
  WIN=$(xdotool search --name "^$TITLE\$" | head -1)
  [ -n "$WIN" ] || fail "xdotool does not find the window"
  xdotool windowfocus --sync "$WIN" 2>/dev/null || true
}

# hold KEY / release KEY
#   The key goes down (and stays down: a scene that does not clear the action repeats it at
#   every pass of its key gate) or up.
hold() { xdotool keydown --window "$WIN" "$1"; }
release() { xdotool keyup --window "$WIN" "$1"; }

# press KEY [SECONDS]
#   Held for 0.15 s (or SECONDS), long enough for a pass of the scenes' 0.1 s key gate (a
#   scene that repeats a held key may act twice), then 0.1 s to settle.
press() {
  hold "$1"
  sleep "${2:-0.15}"
  release "$1"
  sleep 0.1
}

# tap KEY
#   Held for 0.07 s, less than the key gate: the scene acts once or not at all (check the
#   screen after it).
tap() { press "$1" 0.07; }

# shot NAME
#   Writes the window's picture to ART/NAME.ppm (three tries).
shot() {
  for _ in 1 2 3; do
    "$XWIN" shot "$TITLE" "$ART/$1.ppm" && return 0
    sleep 0.2
  done
  kill -0 "$PID" 2>/dev/null || echo "the game is gone" >&2
  fail "no screenshot $1"
}

# mean NAME X Y W H       prints the mean "R G B" (0-255) of a region of screenshot NAME
# bright NAME X Y W H [MIN]   prints how many of its pixels have every channel >= MIN (200)
# brightness NAME X Y W H     prints R + G + B of the region's mean
# colored NAME X Y W H RMIN RMAX GMIN GMAX BMIN BMAX
#                             prints how many of its pixels have each channel in its range
mean() { "$XWIN" mean "$ART/$1.ppm" "$2" "$3" "$4" "$5"; }
colored() { "$XWIN" colored "$ART/$1.ppm" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9" "${10}" "${11}"; }
bright() { "$XWIN" count "$ART/$1.ppm" "$2" "$3" "$4" "$5" "${6:-200}"; }
brightness() { mean "$@" | awk '{print $1 + $2 + $3}'; }

# region_lit NAME X Y W H [MIN]    true when the region's brightness is above MIN (60)
# region_dark NAME X Y W H [MAX]   true when it is below MAX (30)
region_lit() { [ "$(brightness "$1" "$2" "$3" "$4" "$5")" -gt "${6:-60}" ]; }
region_dark() { [ "$(brightness "$1" "$2" "$3" "$4" "$5")" -lt "${6:-30}" ]; }

# changed NAME OTHER X Y W H [MIN]
#   True when more than MIN (20) pixels of the region differ by more than 24 in some channel
#   between screenshots NAME and OTHER (something moved, appeared or blinks there).
changed() { [ "$("$XWIN" diff "$ART/$1.ppm" "$ART/$2.ppm" "$3" "$4" "$5" "$6" 24)" -gt "${7:-20}" ]; }

# label_shown NAME X Y [W]
#   True when a town-map label stands at (X, Y) on screenshot NAME: near-white text in the
#   W x 20 box there (W 95, a place name of five characters; the city's takes 170).
label_shown() { [ "$(bright "$1" "$2" "$3" "${4:-95}" 20)" -gt 40 ]; }

# title_prompt_shown NAME   the prompt under the title (it shows once the title's fade-in is
#                           over, then blinks)
# title_menu_shown NAME     the title's menu in its frame at (20, 440)
# slot_table_shown NAME     the slot table beside it, at about (200, 415)-(595, 500), its first
#                           row a stored slot's save time
title_prompt_shown() { [ "$(bright "$1" 320 480 300 40 100)" -gt 30 ]; }
title_menu_shown() { [ "$(bright "$1" 20 440 175 90)" -gt 100 ]; }
slot_table_shown() { [ "$(bright "$1" 200 420 400 120)" -gt 100 ]; }

# open_slot_table PREFIX
#   From the title's start to its slot table ("ロード"), screenshots PREFIX-title, -menu and
#   -slotsN. The title acts on a held decide at every pass of its key gate, so the press that
#   shows the menu may open the slot table as well; taps (shorter than the gate) go on from
#   there, each checked on the screen. SLOT_TABLE_SHOT names the screenshot that shows it.
SLOT_TABLE_SHOT=""
open_slot_table() {
  wait_for "$1-title" 20 title_prompt_shown "$1-title" || fail "no prompt under the title"
  press space
  wait_for "$1-menu" 5 title_menu_shown "$1-menu" || fail "no title menu"
  for i in $(seq 1 10); do
    SLOT_TABLE_SHOT="$1-slots$i"
    shot "$1-slots$i"
    slot_table_shown "$1-slots$i" && return 0
    tap space
  done
  fail "the slot table did not open: is slot 1 read?"
}

# wait_for NAME SECONDS COMMAND...
#   Takes screenshot NAME every 0.25 s until COMMAND (given its own arguments, usually NAME
#   and a region) succeeds, for up to SECONDS; false when it never does. Fades run one step
#   per update, so screens can take a while.
wait_for() {
  local name=$1 seconds=$2
  shift 2
  for _ in $(seq 1 $((seconds * 4))); do
    shot "$name"
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# tap_until KEY NAME TRIES SECONDS COMMAND...
#   A tap may fall between two passes of a scene's key gate and go unseen, more so on a slow
#   (sanitizer) build: taps KEY, then waits up to SECONDS for COMMAND (as wait_for, the
#   screenshot NAME), up to TRIES taps. Only for a key whose extra taps are harmless once
#   COMMAND holds, or checked on the screen before each tap.
tap_until() { _keys_until tap "$@"; }

# flick KEY
#   Held for 0.03 s, shorter than two passes of any key gate (0.07 s and more) apart: a scene
#   that repeats a held key at every pass acts once at most, and often not at all.
# flick_until KEY NAME TRIES SECONDS COMMAND...
#   tap_until with flicks: for scenes that act at every pass of their gate (the save menu),
#   where a tap might act twice.
flick() { press "$1" 0.03; }
flick_until() { _keys_until flick "$@"; }
_keys_until() {
  local how=$1 key=$2 name=$3 tries=$4 seconds=$5
  shift 5
  for _ in $(seq 1 "$tries"); do
    "$how" "$key"
    wait_for "$name" "$seconds" "$@" && return 0
  done
  return 1
}

# load_slot1 [PREFIX]
#   From the title just started: opens the slot table (open_slot_table PREFIX) and loads its
#   first row, save slot 1 (stored before start_game). Returns once the title fades out
#   towards the town map; fails when a step does not show. Screenshots PREFIX-title, -menu,
#   -slotsN and -leaving.
load_slot1() {
  local p=${1:-load}
  open_slot_table "$p"
  load_current_slot "$p"
}

# load_current_slot PREFIX
#   With the title's slot table open on slot 1 (or another stored slot): decides the row. Once
#   the title has seen the tap it fades out (about 1.5 s) and the slot table goes with it;
#   until then taps again. Screenshot PREFIX-leaving.
load_current_slot() {
  _slots_gone() { ! slot_table_shown "$1"; }
  tap_until space "$1-leaving" 5 4 _slots_gone "$1-leaving" || fail "slot 1 was not loaded"
}

# hold_until KEY NAME SECONDS COMMAND...
#   Holds KEY for at least 0.3 s (past a pass of the 0.1 s key gate, however the frames fall)
#   and until COMMAND holds on screenshot NAME (as wait_for, at most SECONDS), then lets it
#   go; false when COMMAND never holds. For scenes that act once on a held key.
hold_until() {
  local key=$1 name=$2 seconds=$3
  shift 3
  hold "$key"
  sleep 0.3
  wait_for "$name" "$seconds" "$@" || { release "$key"; return 1; }
  release "$key"
}

# menu_cursor_row NAME X Y0 PITCH W ROWS
#   Prints the row (1 to ROWS) of a table menu that the cursor bar stands on: the warm (orange)
#   one of the rows PITCH apart from (X, Y0), W wide. The bar blinks out now and then:
#   screenshots NAME are taken (for up to 3 s) until one row stands out; 0 when none does.
menu_cursor_row() {
  local name=$1 x=$2 y0=$3 pitch=$4 w=$5 rows=$6 row warmth best second bestRow
  for _ in $(seq 1 12); do
    shot "$name"
    best=-999 second=-999 bestRow=0
    for row in $(seq 1 "$rows"); do
      warmth=$(mean "$name" "$x" $((y0 + (row - 1) * pitch)) "$w" 20 | awk '{print $1 - $3}')
      if [ "$warmth" -gt "$best" ]; then second=$best best=$warmth bestRow=$row
      elif [ "$warmth" -gt "$second" ]; then second=$warmth; fi
    done
    [ "$best" -gt 15 ] && [ $((best - second)) -gt 20 ] && { echo "$bestRow"; return 0; }
    sleep 0.25
  done
  echo 0
}
# ---- The title and the prologue of a new game ----

# title_menu_to_row PREFIX ROW
#   With the title's menu shown on its first table: Down, a tap at a time (the title acts at
#   most once on a tap), each checked on the screen (screenshots PREFIXN), until the cursor
#   bar stands on row ROW (1 "ロード", 2 "最初から始める", 3 "キーコンフィグ"). TITLE_SHOT is the
#   last screenshot.
TITLE_SHOT=""
title_menu_to_row() {
  local i row
  for i in $(seq 1 30); do
    tap Down
    TITLE_SHOT="$1$i"
    row=$(menu_cursor_row "$TITLE_SHOT" 36 446 24 140 3)
    [ "$row" = "$2" ] && return 0
  done
  fail "the title's cursor never reached row $2"
}

# prologue_box_text NAME
#   The text of the message box (230, 400, 512 x 136) in screenshot NAME, as its number of
#   near-white pixels (the turning model shows through the box in colour); the page cursor
#   at its lower right corner is left out.
prologue_box_text() { bright "$1" 240 410 490 116; }

# prologue_settled NAME
#   Takes screenshot NAME until the box text stays the same over two of them (the measure
#   moves a little when the turning model's highlights pass behind the box, by far more for a
#   letter typed or a new page); prints its measure. False when it never settles.
_near() { [ $(($1 - $2)) -le 30 ] && [ $(($2 - $1)) -le 30 ]; }
prologue_settled() {
  local last=-1000 now
  for _ in $(seq 1 40); do
    shot "$1"
    now=$(prologue_box_text "$1")
    _near "$now" "$last" && { echo "$now"; return 0; }
    last=$now
    sleep 0.3
  done
  return 1
}

# read_prologue PREFIX
#   From the prologue's first page in the box: each page is typed out, then space shows the
#   next one, until the box empties at the script's end (the scene then fades out into the
#   town map). PROLOGUE_PAGES is the number of different pages seen. Screenshots PREFIX0,
#   PREFIX1, ...
PROLOGUE_PAGES=0
read_prologue() {
  local p=$1 page next gone=0 i
  page=$(prologue_settled "${p}0") || fail "the first page never finished typing"
  PROLOGUE_PAGES=1
  for i in $(seq 1 20); do
    press space
    next=$(prologue_settled "$p$i") || fail "page $((PROLOGUE_PAGES + 1)) never finished typing"
    if [ "$next" -lt 10 ]; then gone=1; break; fi
    _near "$next" "$page" || PROLOGUE_PAGES=$((PROLOGUE_PAGES + 1))
    page=$next
  done
  [ $gone = 1 ] || fail "the prologue did not end"
}

# ---- The town map ----

# town_map_shown NAME   the town map: the labels of the city at (370, 400) and of the desert
#                       at (80, 120)
# town_map_lit NAME     the city's label over the lit map (the map's fade-in well on)
town_map_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120; }
town_map_lit() { label_shown "$1" 370 400 170 && region_lit "$1" 0 300 800 80; }

# city_row_current NAME ROW
#   The city's table (ガレージ, daz, ruzoza) is open in screenshot NAME with row ROW current
#   (the warm, orange row).
city_row_current() { [ "$(mean "$1" 386 $((428 + ($2 - 1) * 26)) 115 20 | awk '{print $1 - $3}')" -gt 40 ]; }

# choose_city_row NAME ROW
#   From the town map (its cursor on the city) to the city row ROW, then decide on it: the map
#   fades out. Keys are held until the screen shows what they did: the town map acts once on a
#   held key. Screenshots NAME-town, -table, -rowN, -leaving.
choose_city_row() {
  local name=$1 row=$2 i
  wait_for "$name-town" 20 town_map_lit "$name-town" || fail "no town map ($name)"
  sleep 1  # the end of the fade-in
  hold space
  wait_for "$name-table" 10 city_row_current "$name-table" 1 || fail "the city's table did not open ($name)"
  release space
  for i in $(seq 2 "$row"); do
    hold Down
    wait_for "$name-row$i" 10 city_row_current "$name-row$i" "$i" || fail "Down did not reach city row $i ($name)"
    release Down
  done
  hold space
  wait_for "$name-leaving" 10 region_dark "$name-leaving" 0 300 800 80 || fail "city row $row did not fade the map ($name)"
  release space
  no_error "town map ($name)"
}

# open_desert_table NAME
#   From the town map just shown (its cursor on the city): Down to the desert's window, Space
#   opens its table ("Stage1" below the label, its current row). Keys are held until the screen
#   shows what they did. Screenshots NAME-still, -down, -table.
# choose_desert_stage NAME
#   open_desert_table, then Space on Stage1: the map fades out into the battle.
town_stage1_shown() { [ "$(bright "$1" 93 148 60 24)" -gt 20 ]; }
open_desert_table() {
  sleep 2  # the map's fade-in
  shot "$1-still"
  hold Down
  wait_for "$1-down" 10 changed "$1-down" "$1-still" 50 114 28 28 || fail "Down did not move to the desert's window ($1)"
  release Down
  hold space
  wait_for "$1-table" 10 town_stage1_shown "$1-table" || fail "Space did not open the desert's table ($1)"
  release space
}
choose_desert_stage() {
  open_desert_table "$1"
  sleep 0.3
  press space
}

# battle_hp_shown NAME
#   The battle's head-up display shows the HP: orange digits in the last three of five 40 x 50
#   cells from (10, 20).
battle_hp_shown() { [ "$(colored "$1" 90 20 120 50 180 255 0 255 0 90)" -gt 300 ]; }

# save_menu_shown NAME
#   The save menu's first table at (100, 50) ("セーブしない", "セーブする").
save_menu_shown() { [ "$(bright "$1" 100 50 160 90 150)" -gt 60 ]; }

# ---- The garage (acts once on a held key: keys are held until the screen shows the act) ----

# garage_main_shown NAME   the main buttons (left, 160 x 64 from (50, 50), 80 apart) and the
#                          sortie pilot's tank about (472, 264), the window point of (0.5, 0.25, 0)
# garage_line_lit NAME Y   a text line of the message box (from x 250) at Y: the first at
#                          435; without a blank line the next ones at 452 and 469; after one, at
#                          470, 487 and 504
# garage_face_rei/_mina NAME   the face picture's shirt: blue for レイ, green for ミナ
# garage_main_page NAME    the main page: "何をしますか？", an empty line, "現在の出撃者は、P です。"
# garage_tank_page NAME    a tank's page, ending with its caterpillar on the fifth line, without
#                          the sortie tank
garage_buttons_shown() { region_lit "$1" 50 50 160 64 200 && region_lit "$1" 50 210 160 64 200; }
garage_sortie_tank_shown() { region_lit "$1" 432 224 80 40 30; }
garage_main_shown() { garage_buttons_shown "$1" && garage_sortie_tank_shown "$1"; }
garage_line_lit() { [ "$(bright "$1" 250 "$2" 450 15)" -gt 15 ]; }
_garage_shirt() { mean "$1" 70 505 90 25 | awk '{print $3 - $2}'; }
garage_face_rei() { [ "$(_garage_shirt "$1")" -gt 20 ]; }
garage_face_mina() { [ "$(_garage_shirt "$1")" -lt -20 ]; }
garage_main_page() { garage_main_shown "$1" && garage_line_lit "$1" 470 && ! garage_line_lit "$1" 487; }
garage_tank_page() { garage_line_lit "$1" 504 && ! garage_sortie_tank_shown "$1"; }
# The kind buttons beside the tank (160 x 64 from (230, 50), 80 apart); the part grid right of
# them with the chosen "ボディ" button alone.
_garage_kinds_shown() { region_lit "$1" 230 50 160 64 200 && region_lit "$1" 230 210 160 64 200; }
_garage_grid_shown() {
  region_lit "$1" 470 120 300 80 15 && region_lit "$1" 230 130 160 64 200 && region_dark "$1" 230 50 160 64
}

# garage_settle NAME
#   Takes screenshot NAME until the box's text stops changing (the page is typed out).
garage_settle() {
  for _ in $(seq 1 40); do
    shot "$1"
    cp "$ART/$1.ppm" "$ART/$1-before.ppm"
    sleep 0.3
    shot "$1"
    changed "$1" "$1-before" 240 410 470 110 0 || return 0
  done
  fail "the page of $1 never finished typing"
}

# garage_enter P
#   From the town map (its cursor on the city): the city's table, "ガレージ", into the garage
#   until its buttons and the sortie tank show. Screenshots P-city, P-garage.
_garage_city_open() { [ "$(bright "$1" 380 428 110 22)" -gt 20 ]; }
garage_enter() {
  hold space
  wait_for "$1-city" 10 _garage_city_open "$1-city" || fail "Space did not open the city's table"
  release space
  hold space
  wait_for "$1-garage" 20 garage_main_shown "$1-garage" || fail "\"ガレージ\" did not lead into the garage"
  release space
}

# garage_mina_main P NAME
#   The main page names ミナ, with her face and her tank at the sortie place (it differs from
#   the first main page, screenshot P07-main, there).
garage_mina_main() {
  garage_main_page "$2" && garage_face_mina "$2" && changed "$2" "${1}07-main" 420 185 130 90
}

# garage_equip_and_sortie P
#   From the town map of a game in which レイ goes out in 軽装甲ボディ, ミナ has the second body
#   and the third, 重装甲ボディ, is free: into the garage; "装備変更" puts 重装甲ボディ on レイ's
#   tank, B twice back to the main page; "出撃者変更" sends ミナ out; "外に出る" returns to the
#   town map. Screenshots P06-city ... P24-town (P07-main is the first main page).
garage_equip_and_sortie() {
  local p=$1
  garage_enter "${p}06"
  wait_for "${p}07-main" 10 garage_main_page "${p}07-main" || fail "no main page in the garage"
  garage_settle "${p}07-main"
  garage_face_rei "${p}07-main" || fail "the main page does not show レイ's face"
  no_error garage

  # "装備変更": レイ's tank, "ボディ", the free "重装甲ボディ".
  hold_until space "${p}08-tanks" 10 garage_tank_page "${p}08-tanks" || fail "\"装備変更\" did not show the tanks and the tank page"
  garage_face_rei "${p}08-tanks" || fail "the first tank is not レイ's"
  hold_until space "${p}09-kinds" 10 _garage_kinds_shown "${p}09-kinds" || fail "no kind buttons"
  garage_settle "${p}09-kinds"
  hold_until Down "${p}10-body" 5 changed "${p}10-body" "${p}09-kinds" 300 150 50 60 || fail "Down did not move the cursor to \"ボディ\""
  # The first body of the grid is レイ's: its page ends with "レイが装備中".
  _owned_page() { _garage_grid_shown "$1" && garage_line_lit "$1" 469; }
  hold_until space "${p}11-grid" 10 _owned_page "${p}11-grid" || fail "no grid of bodies with the page of レイ's"
  garage_settle "${p}11-grid"
  # Right: ミナ's body (its owner line changes); right again: the free one, whose page has no
  # owner line.
  hold_until Right "${p}12-mina" 5 changed "${p}12-mina" "${p}11-grid" 250 469 450 15 || fail "Right did not move in the grid"
  garage_settle "${p}12-mina"
  garage_line_lit "${p}12-mina" 469 && changed "${p}12-mina" "${p}11-grid" 250 469 450 15 || fail "the second body's page names no other owner"
  _free_page() { _garage_grid_shown "$1" && garage_line_lit "$1" 452 && ! garage_line_lit "$1" 469; }
  hold_until Right "${p}13-free" 5 _free_page "${p}13-free" || fail "Right did not reach the free body"
  garage_settle "${p}13-free"
  # Space equips it: the message replaces the page and レイ's tank (top left) takes the heavy
  # body.
  _equipped() { changed "$1" "$2" 250 435 450 15 && changed "$1" "$2" 40 60 160 110; }
  hold_until space "${p}14-equipped" 5 _equipped "${p}14-equipped" "${p}13-free" || fail "Space did not equip the free body"
  no_error equipment
  # Two seconds later the kind choice is back; B steps back to the tank page, B again to the
  # main page.
  wait_for "${p}15-kinds" 10 _garage_kinds_shown "${p}15-kinds" || fail "the kind choice did not come back after the message"
  hold_until b "${p}16-tanks" 5 garage_tank_page "${p}16-tanks" || fail "B did not return to the tank page"
  hold_until b "${p}17-main" 5 garage_main_page "${p}17-main" || fail "B did not return to the main page"
  garage_settle "${p}17-main"

  # "出撃者変更": ミナ.
  hold_until Down "${p}18-sortie" 5 changed "${p}18-sortie" "${p}17-main" 120 150 50 60 || fail "Down did not move to \"出撃者変更\""
  _question_page() { garage_line_lit "$1" 435 && ! garage_line_lit "$1" 470 && ! garage_sortie_tank_shown "$1"; }
  hold_until space "${p}19-question" 10 _question_page "${p}19-question" || fail "no sortie question"
  garage_face_rei "${p}19-question" || fail "the question is not on レイ first"
  hold_until Down "${p}20-mina" 5 garage_face_mina "${p}20-mina" || fail "Down did not move the question to ミナ"
  garage_settle "${p}20-mina"
  # Space decides: the message replaces the question, and two seconds later the main page
  # names ミナ, with her face and her tank at the sortie place.
  hold_until space "${p}21-decided" 5 changed "${p}21-decided" "${p}20-mina" 250 435 450 15 || fail "Space did not decide the sortie"
  wait_for "${p}22-main" 10 garage_mina_main "$p" "${p}22-main" || fail "the main page did not come back with ミナ's face and tank"
  garage_settle "${p}22-main"
  no_error sortie

  # "外に出る" (up from the first button): the town map.
  hold_until Up "${p}23-leave" 5 changed "${p}23-leave" "${p}22-main" 120 230 50 60 || fail "Up did not move to \"外に出る\""
  hold_until space "${p}24-town" 20 town_map_shown "${p}24-town" || fail "\"外に出る\" did not return to the town map"
  no_error "back in town"
}

# ---- The shops ----

# shop_kind_pressed NAME N   the kind button N (1 武器 … 4 外に出る) is pressed, standing 2 px
#                            right and down: its left border leaves the column x = 52, which is
#                            lit beside an unpressed button
# shop_buttons_shown NAME    the kind buttons are drawn
# The yes/no pair beside the kinds; the page in the message box (the page cursor at its lower
# right left out), the grid (right of the buttons, above the box) and the money's five digits
# at (270, 320).
shop_kind_pressed() { region_dark "$1" 52 $((70 + ($2 - 1) * 80)) 1 30; }
shop_buttons_shown() { region_lit "$1" 52 150 1 30 150; }
_shop_question_shown() { region_lit "$1" 232 70 1 30 150; }
_shop_question_gone() { region_dark "$1" 232 70 1 30; }
SHOP_BOX="240 410 470 100"
SHOP_GRID="400 40 400 320"
SHOP_MONEY="270 318 100 19"
_shop_box_has_text() { [ "$(bright "$1" $SHOP_BOX)" -gt 40 ]; }

# shop_page_typed NAME
#   Waits until the page is typed out (two screenshots alike) into screenshot NAME.
shop_page_typed() {
  local name=$1 i
  shot "$name"
  for i in $(seq 1 40); do
    sleep 0.3
    cp "$ART/$name.ppm" "$ART/$name-before.ppm"
    shot "$name"
    changed "$name" "$name-before" $SHOP_BOX || return 0
  done
  return 1
}

# shop_visit N SHOP ROW KEY
#   A visit from the town map to the shop of city row ROW (2 daz, the customize shop; 3
#   ruzoza, the parts shop), named SHOP in the screenshots N1-... to N7-...: into the shop,
#   through the greeting, one decide per typed page, until "武器" stands pressed; Down to
#   "キャタピラ", decide: the grid; KEY moves to 高速キャタピラ (Right in the parts shop, where
#   it is the second caterpillar for sale; Left, round to the last, in the customize shop);
#   decide asks the price, decide on "はい" takes it (the money changes); B back to the kinds,
#   Down to "外に出る", decide: the shop fades out.
shop_visit() {
  local n=$1 shop=$2 row=$3 key=$4 name i
  choose_city_row "${n}1" "$row"

  name="${n}2-$shop"
  wait_for "$name-shop" 20 shop_buttons_shown "$name-shop" || fail "no kind buttons ($name)"
  wait_for "$name-greeting" 10 _shop_box_has_text "$name-greeting" || fail "no greeting in the box ($name)"
  for i in $(seq 1 11); do
    [ "$i" -le 10 ] || fail "the greeting did not end in the kind column ($name)"
    shop_page_typed "$name-talk$i" || fail "a greeting page never finished typing ($name)"
    shop_kind_pressed "$name-talk$i" 1 && break
    tap space
    sleep 0.2
  done

  name="${n}3-$shop"
  for i in 2 3; do
    hold Down
    wait_for "$name-kind$i" 5 shop_kind_pressed "$name-kind$i" "$i" || fail "Down did not press kind $i ($name)"
    release Down
  done

  name="${n}4-$shop"
  shot "$name-kinds"
  hold space
  wait_for "$name-grid" 5 changed "$name-grid" "$name-kinds" $SHOP_GRID 200 || fail "no grid drawn ($name)"
  release space
  shop_page_typed "$name-first" || fail "the first part's page never finished typing ($name)"

  name="${n}5-$shop-fast"
  hold "$key"
  wait_for "$name" 5 changed "$name" "${n}4-$shop-first" $SHOP_BOX || fail "$key did not show another part's page ($name)"
  release "$key"
  shop_page_typed "$name-typed" || fail "the part's page never finished typing ($name)"

  name="${n}6-$shop"
  hold space
  wait_for "$name-question" 5 _shop_question_shown "$name-question" || fail "no yes/no question ($name)"
  release space
  shop_page_typed "$name-price" || fail "the price question never finished typing ($name)"
  hold space
  wait_for "$name-answered" 5 _shop_question_gone "$name-answered" || fail "はい was not taken ($name)"
  release space
  shop_page_typed "$name-thanks" || fail "the thanks never finished typing ($name)"
  changed "$name-thanks" "$name-price" $SHOP_MONEY 10 || fail "the money did not change ($name)"
  no_error "$name"

  name="${n}7-$shop"
  hold b
  wait_for "$name-back" 5 changed "$name-back" "${n}6-$shop-thanks" $SHOP_BOX || fail "B did not return to the kinds ($name)"
  release b
  hold Down
  wait_for "$name-out" 5 shop_kind_pressed "$name-out" 4 || fail "Down did not press 外に出る ($name)"
  release Down
  hold space
  wait_for "$name-leaving" 10 region_dark "$name-leaving" 40 40 200 340 || fail "外に出る did not fade the shop out ($name)"
  release space
}

# no_error WHAT
#   Fails when an "Error" window is open or the game has ended (WHAT says where).
no_error() {
  ! "$XWIN" exists "Error" || fail "an Error window appeared ($1)"
  kill -0 "$PID" 2>/dev/null || fail "the game ended ($1)"
}

# close_game
#   Closes the window as its close button does and checks that the game ends within 10 s
#   with status 0, without an "Error" window and without "Error" on its error stream.
close_game() {
  "$XWIN" close "$TITLE"
  _ends_cleanly "closing"
}

# destroy_game
#   Destroys the window outright, as another program can (no close request: the X window is
#   gone), and checks that the game ends as close_game does.
destroy_game() {
  xdotool windowclose "$WIN"
  _ends_cleanly "its window was destroyed"
}

_ends_cleanly() {
  for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    "$XWIN" exists "Error" && fail "an Error window appeared after $1"
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null && fail "the game did not end after $1"
  local status=0
  wait "$PID" || status=$?
  PID=""
  [ $status -eq 0 ] || fail "exit status $status after $1"
  ! grep -q "Error" "$ART/game.err" || fail "the game reported an error after $1"
}

# fail MESSAGE
#   Ends the test as failed: the message, the game's error stream, the game stopped and the
#   screenshots kept.
fail() {
  echo "FAIL: $*"
  if [ -n "$PID" ]; then
    "$XWIN" exists "Error" && echo "an Error window is open"
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=""
  fi
  if [ -s "$ART/game.err" ]; then
    echo "--- error stream:"
    tail -20 "$ART/game.err"
  fi
  echo "screenshots kept in $ART"
  exit 1
}

# skip MESSAGE
#   Ends the test as skipped (exit 77): what it needs is not there.
skip() {
  echo "SKIP: $*"
  rm -rf "$ART"
  exit 77
}

# pass MESSAGE
#   Ends the test as passed: the artifacts and the work folder go.
pass() {
  rm -rf "$ART" "$WORK"
  echo "$*"
  exit 0
}

# A game still running when the script ends is stopped; the scratch folder goes.
_e2e_exit() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
  fi
  [ -z "$SCRATCH" ] || rm -rf "$SCRATCH"
}
