#!/usr/bin/env bash
# The real game under X, driven by key presses: the title fades in, space shows the menu,
# "最初から始める" fades into the prologue, its pages are typed into the message box and
# advanced with space, and the end of the script leads to the town map. Each stage is checked
# on a screenshot; the screenshots stay in e2e-artifacts/ when a check fails.
set -u
GAME=$1 XWIN=$2 WORKDIR=$3
cd "$WORKDIR"
ART="$WORKDIR/e2e-artifacts/title_to_town"
rm -rf "$ART"
mkdir -p "$ART"
export XDG_CONFIG_HOME="$ART/config"
title="Tobrinax Pelk Ver0.80"

"$GAME" >"$ART/game.out" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  "$XWIN" exists "Error" && echo "an Error window is open"
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  echo "screenshots kept in $ART"
  exit 1
}
shot() { "$XWIN" shot "$title" "$ART/$1.ppm" || fail "no screenshot $1"; }
mean() { "$XWIN" mean "$ART/$1.ppm" "$2" "$3" "$4" "$5"; }           # prints "R G B"
bright() { "$XWIN" count "$ART/$1.ppm" "$2" "$3" "$4" "$5" 200; }     # pixels with a channel >= 200
brightness() { mean "$@" | awk '{print $1 + $2 + $3}'; }
# A key held long enough for one pass of the scenes' 0.1 s key gate (a held key repeats).
press() {
  xdotool keydown --window "$win" "$1"
  sleep 0.15
  xdotool keyup --window "$win" "$1"
  sleep 0.1
}
no_error() { ! "$XWIN" exists "Error" || fail "an Error window appeared ($1)"; kill -0 $pid 2>/dev/null || fail "the game ended ($1)"; }

for _ in $(seq 1 100); do
  "$XWIN" exists "$title" && break
  sleep 0.1
done
"$XWIN" exists "$title" || fail "no window named '$title'"
win=$(xdotool search --name "$title" | head -1)
[ -n "$win" ] || fail "xdotool does not find the window"
xdotool windowfocus --sync "$win" 2>/dev/null || true

# 1. The title picture has faded in (51 steps of 0.03 s); the rest of the screen is dark.
sleep 2.5
no_error title
shot 1-title
[ "$(brightness 1-title 90 100 630 100)" -gt 60 ] || fail "no title picture at (90,100)-(720,200)"
[ "$(brightness 1-title 0 250 800 150)" -lt 30 ] || fail "the screen below the title picture is not dark"

# 2. Space shows the menu in its frame at (20, 440).
press space
sleep 0.3
shot 2-menu
[ "$(bright 2-menu 20 440 175 90)" -gt 100 ] || fail "no menu text at (20,440)"

# 3. The cursor to "最初から始める" (row 2): the cursor bar is the one warm (orange) row.
cursor_row() {
  local best=0 bestWarmth=-999 row warmth
  for row in 1 2 3; do
    warmth=$(mean "$1" 36 $((446 + (row - 1) * 24)) 140 24 | awk '{print $1 - $3}')
    if [ "$warmth" -gt "$bestWarmth" ]; then best=$row bestWarmth=$warmth; fi
  done
  echo "$best"
}
row=0
for i in $(seq 1 8); do
  press Down
  shot "3-cursor$i"
  row=$(cursor_row "3-cursor$i")
  [ "$row" = 2 ] && break
done
[ "$row" = 2 ] || fail "the cursor never reached row 2"

# 4. Decide: the title fades out into the prologue, whose model and message box fade in
# and whose first page is typed into the box (230, 400, 512 x 136).
press space
sleep 4.5
no_error prologue
shot 4-prologue
[ "$(bright 4-prologue 240 410 490 116)" -gt 40 ] || fail "no text in the message box"
cp "$ART/4-prologue.ppm" "$ART/page.ppm"

# 5. Space advances page by page; the page text changes. At the script's end the scene fades
# out and changes to the town map (an empty scene for now: the box is gone).
pages=1 gone=0
for i in $(seq 1 15); do
  press space
  sleep 1.2
  shot "5-page$i"
  if [ "$(bright "5-page$i" 240 410 490 116)" -lt 10 ]; then
    sleep 2
    shot 6-town
    if [ "$(bright 6-town 240 410 490 116)" -lt 10 ]; then gone=1; break; fi
  fi
  if ! cmp -s "$ART/5-page$i.ppm" "$ART/page.ppm"; then pages=$((pages + 1)); fi
  cp "$ART/5-page$i.ppm" "$ART/page.ppm"
done
[ $gone = 1 ] || fail "the prologue did not end"
[ $pages -ge 3 ] || fail "only $pages different prologue pages were seen"
[ "$(brightness 6-town 0 0 800 600)" -lt 30 ] || fail "the town map is not the empty scene"
no_error town

"$XWIN" close "$title"
for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  "$XWIN" exists "Error" && fail "an Error window appeared at the close"
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the game did not end after closing"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status"
rm -rf "$ART"
echo "title -> prologue ($pages pages) -> town map"
