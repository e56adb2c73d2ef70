#!/usr/bin/env bash
# The game copied out of its build folder runs on the files it carries: a copy of the
# executable, GameData and fonts/ in a scratch folder, run with the source tree out of reach
# (an empty folder mounted over it in a private mount namespace of this user), draws the title
# menu in the game's fonts, pixel for pixel as the normal run does. The same copy without its
# fonts/ falls back to the system's choices and draws the menu differently, which shows that
# the source tree's alias file was really out of reach. Skipped where user namespaces are not
# available.
. "$(dirname "$0")/lib.sh"
e2e_init copied_build "$@"
[ -n "$SOURCE" ] || fail "no source tree (TP_SOURCE_DIR)"
# The copy must lie outside the source tree, which holds the build folder.
scratch_dir
mkdir -p "$SCRATCH/game" "$SCRATCH/hidden"
# Runs a command with an empty folder over the source tree, in a mount namespace of its own.
HIDE_SOURCE=(unshare -r -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$SCRATCH/hidden" "$SOURCE")
"${HIDE_SOURCE[@]}" test ! -e "$SOURCE/platform/fonts/fonts.conf" 2>/dev/null ||
  skip "the source tree cannot be hidden here (no user and mount namespaces: unshare -r -m)"
# The normal run, from a work folder with the build's GameData.
make_workdir

cp "$GAME" "$SCRATCH/game/tobrinax" || fail "cannot copy the executable"
cp -r "$BUILD/GameData" "$BUILD/fonts" "$SCRATCH/game/" || fail "cannot copy GameData and fonts/ beside it"
# A sanitizer build reads its suppressions from the source tree: they travel with the copy.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
  cp "${BASH_REMATCH[1]}" "$SCRATCH/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$SCRATCH/lsan.supp}
fi

# The scratch copy started with the source tree hidden (its streams are ART/game.*).
start_copy() {
  (cd "$SCRATCH/game" && exec "${HIDE_SOURCE[@]}" ./tobrinax >"$ART/game.out" 2>"$ART/game.err") &
  PID=$!
  find_window 10
}

# The menu's second and third rows ("最初から始める", "キーコンフィグ"); the first row holds
# the blinking cursor bar.
ROWS="30 472 160 48"
rows_lit() { [ "$(bright "$1" $ROWS)" -gt 100 ]; }
differing() { "$XWIN" diff "$ART/$1.ppm" "$ART/$2.ppm" $ROWS 24; }
# Space once the title is up (pressed again while no menu shows: a press during the fade-in
# is not taken), then screenshots until the menu's text stands still; the last one is
# NAME-menu.
menu() {
  local name=$1 _
  for _ in $(seq 1 40); do
    press space
    sleep 0.4
    shot "$name-menu"
    rows_lit "$name-menu" && break
  done
  for _ in $(seq 1 40); do
    sleep 0.25
    mv "$ART/$name-menu.ppm" "$ART/$name-before.ppm"
    shot "$name-menu"
    rows_lit "$name-menu" && [ "$(differing "$name-before" "$name-menu")" -eq 0 ] && return 0
  done
  fail "$name: the menu never showed still"
}

start_game
menu normal
close_game

start_copy
menu copy
close_game
! grep -q "no face alias file" "$ART/game.err" || fail "the copy did not find fonts/fonts.conf beside it"
same=$(differing normal-menu copy-menu)
[ "$same" -le 10 ] || fail "the copy draws the menu text differently from the normal run ($same pixels)"

rm -rf "$SCRATCH/game/fonts"
start_copy
menu bare
close_game
grep -q "no face alias file" "$ART/game.err" || fail "without fonts/ beside it the copy still found an alias file"
changed=$(differing normal-menu bare-menu)
[ "$changed" -ge 200 ] || fail "without the game's fonts the menu looks the same ($changed pixels differ)"

pass "the copied game draws the menu in its own fonts ($same pixels differ; $changed without them)"
