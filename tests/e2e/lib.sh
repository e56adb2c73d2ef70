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
#   there, each checked on the screen.
open_slot_table() {
  wait_for "$1-title" 20 title_prompt_shown "$1-title" || fail "no prompt under the title"
  press space
  wait_for "$1-menu" 5 title_menu_shown "$1-menu" || fail "no title menu"
  for i in $(seq 1 10); do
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
tap_until() {
  local key=$1 name=$2 tries=$3 seconds=$4
  shift 4
  for _ in $(seq 1 "$tries"); do
    tap "$key"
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
  # Once the title has seen the tap it fades out (about 1.5 s) and the slot table goes with
  # it; until then tap again.
  _slots_gone() { ! slot_table_shown "$1"; }
  tap_until space "$p-leaving" 5 4 _slots_gone "$p-leaving" || fail "slot 1 was not loaded"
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
  for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    "$XWIN" exists "Error" && fail "an Error window appeared at the close"
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null && fail "the game did not end after closing"
  local status=0
  wait "$PID" || status=$?
  PID=""
  [ $status -eq 0 ] || fail "exit status $status"
  ! grep -q "Error" "$ART/game.err" || fail "the game reported an error"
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
