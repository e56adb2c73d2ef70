#!/usr/bin/env bash
# The game copied out of its build folder runs on the files it carries: a copy of the
# executable, GameData and fonts/ in a scratch folder, run with the source tree out of reach
# (an empty folder mounted over it in a private mount namespace of this user), draws the title
# menu in the game's fonts, pixel for pixel as the normal run from the build folder does. The
# same copy without its fonts/ falls back to the system's choices and draws the menu
# differently, which shows that the source tree's alias file was really out of reach.
# Exits 77 (skipped) where user namespaces are not available.
set -u
GAME=$1 XWIN=$2 WORKDIR=$3 SOURCE=$4
title="Tobrinax Pelk Ver0.80"
# The copy must lie outside the source tree, which holds the build folder.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tp-copied-build.XXXXXX")
mkdir -p "$SCRATCH/game" "$SCRATCH/hidden"
# Runs a command with an empty folder over the source tree, in a mount namespace of its own.
HIDE_SOURCE=(unshare -r -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$SCRATCH/hidden" "$SOURCE")
if ! "${HIDE_SOURCE[@]}" test ! -e "$SOURCE/platform/fonts/fonts.conf" 2>/dev/null; then
  echo "SKIP: the source tree cannot be hidden here (no user and mount namespaces: unshare -r -m)"
  rm -rf "$SCRATCH"
  exit 77
fi
ART="$WORKDIR/e2e-artifacts/copied_build"
rm -rf "$ART"
mkdir -p "$ART"
export XDG_CONFIG_HOME="$SCRATCH/config"
pid=
fail() {
  echo "FAIL: $*"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  cp "$SCRATCH"/*.err "$ART"/ 2>/dev/null
  rm -rf "$SCRATCH"
  echo "screenshots and error streams kept in $ART"
  exit 1
}

cp "$GAME" "$SCRATCH/game/tobrinax" || fail "cannot copy the executable"
cp -r "$WORKDIR/GameData" "$WORKDIR/fonts" "$SCRATCH/game/" || fail "cannot copy GameData and fonts/ beside it"
# A sanitizer build reads its suppressions from the source tree: they travel with the copy.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
  cp "${BASH_REMATCH[1]}" "$SCRATCH/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$SCRATCH/lsan.supp}
fi

# Starts the game (its pid in $pid, its error stream in $SCRATCH/NAME.err): "normal" from the
# build folder, any other name the scratch copy with the source tree hidden.
start() {
  local name=$1
  if [ "$name" = normal ]; then
    (cd "$WORKDIR" && exec "$GAME") >/dev/null 2>"$SCRATCH/$name.err" &
  else
    (cd "$SCRATCH/game" && exec "${HIDE_SOURCE[@]}" ./tobrinax) >/dev/null 2>"$SCRATCH/$name.err" &
  fi
  pid=$!
  for _ in $(seq 1 100); do
    "$XWIN" exists "$title" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$name: the game ended during start-up"
    sleep 0.1
  done
  fail "$name: no window named '$title'"
}
stop() {
  "$XWIN" close "$title"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1: the game did not end after closing"
  wait "$pid"
  local status=$?
  pid=
  [ $status -eq 0 ] || fail "$1: exit status $status"
  ! grep -q "Error" "$SCRATCH/$1.err" || fail "$1: the game reported an error"
}
shot() {
  local _
  for _ in 1 2 3; do
    "$XWIN" shot "$title" "$ART/$1.ppm" && return 0
    sleep 0.2
  done
  fail "no screenshot $1"
}
# The menu's second and third rows ("最初から始める", "キーコンフィグ"); the first row holds
# the blinking cursor bar.
ROWS="30 472 160 48"
differing() { "$XWIN" diff "$ART/$1.ppm" "$ART/$2.ppm" $ROWS 24; }
# Space once the title is up (pressed again while no menu shows: a press during the fade-in
# is not taken), then screenshots until the menu's text stands still; the last one is
# NAME-menu.
menu() {
  local name=$1 win i
  win=$(xdotool search --name "$title" | head -1)
  [ -n "$win" ] || fail "$name: xdotool does not find the window"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  for i in $(seq 1 40); do
    xdotool keydown --window "$win" space
    sleep 0.15
    xdotool keyup --window "$win" space
    sleep 0.5
    shot "$name-menu"
    [ "$("$XWIN" count "$ART/$name-menu.ppm" $ROWS 200)" -gt 100 ] && break
  done
  for i in $(seq 1 40); do
    sleep 0.25
    mv "$ART/$name-menu.ppm" "$ART/$name-before.ppm"
    shot "$name-menu"
    if [ "$("$XWIN" count "$ART/$name-menu.ppm" $ROWS 200)" -gt 100 ] && [ "$(differing "$name-before" "$name-menu")" -eq 0 ]; then
      return 0
    fi
  done
  fail "$name: the menu never showed still"
}

start normal
menu normal
stop normal

start copy
menu copy
stop copy
grep -q "no face alias file" "$SCRATCH/copy.err" && fail "the copy did not find fonts/fonts.conf beside it"
same=$(differing normal-menu copy-menu)
[ "$same" -le 10 ] || fail "the copy draws the menu text differently from the normal run ($same pixels)"

rm -rf "$SCRATCH/game/fonts"
start bare
menu bare
stop bare
grep -q "no face alias file" "$SCRATCH/bare.err" || fail "without fonts/ beside it the copy still found an alias file"
changed=$(differing normal-menu bare-menu)
[ "$changed" -ge 200 ] || fail "without the game's fonts the menu looks the same ($changed pixels differ)"

rm -rf "$SCRATCH" "$ART"
echo "the copied game draws the menu in its own fonts ($same pixels differ; $changed without them)"
