#!/usr/bin/env bash
# The real game under X, driven by key presses: the title fades in, space shows the menu,
# "最初から始める" fades into the prologue, its pages are typed into the message box and
# advanced with space, and the end of the script leads to the town map. Each stage is checked
# on a screenshot; the screenshots stay in e2e-artifacts/ when a check fails.
. "$(dirname "$0")/lib.sh"
e2e_init title_to_town "$@"
make_workdir
start_game

title_shown() { region_lit "$1" 90 100 630 100; }
menu_shown() { [ "$(bright "$1" 20 440 175 90)" -gt 100 ]; }
# The text of the message box (230, 400, 512 x 136), as its number of near-white pixels (the
# turning model shows through the box in colour); the page cursor at its lower right corner
# is left out.
box_text() { bright "$1" 240 410 490 116; }
box_has_text() { [ "$(box_text "$1")" -gt 40 ]; }
box_empty() { [ "$(box_text "$1")" -lt 10 ]; }

# 1. The title picture fades in (51 steps of 0.03 s); the rest of the screen stays dark.
wait_for 1-title 20 title_shown 1-title || fail "no title picture at (90,100)-(720,200)"
sleep 1
shot 1-title
title_shown 1-title || fail "the title picture went away"
region_dark 1-title 0 250 800 150 || fail "the screen below the title picture is not dark"
no_error title

# 2. Space shows the menu in its frame at (20, 440).
press space
wait_for 2-menu 5 menu_shown 2-menu || fail "no menu text at (20,440)"

# 3. The cursor to "最初から始める" (row 2): the cursor bar is the one warm (orange) row.
# Short taps, each checked on the screen.
cursor_row() {
  local best=0 bestWarmth=-999 row warmth
  for row in 1 2 3; do
    warmth=$(mean "$1" 36 $((446 + (row - 1) * 24)) 140 24 | awk '{print $1 - $3}')
    if [ "$warmth" -gt "$bestWarmth" ]; then best=$row bestWarmth=$warmth; fi
  done
  echo "$best"
}
row=0
for i in $(seq 1 30); do
  tap Down
  shot "3-cursor$i"
  row=$(cursor_row "3-cursor$i")
  [ "$row" = 2 ] && break
done
[ "$row" = 2 ] || fail "the cursor never reached row 2"

# 4. Decide: the title fades out into the prologue, whose model and message box fade in
# and whose first page is typed into the box.
press space
wait_for 4-prologue 30 box_has_text 4-prologue || fail "no text in the message box"
no_error prologue

# 5. Each page is typed out (its text stops changing), then space shows the next one. At the
# script's end the scene fades out and changes to the town map (an empty scene for now).
# The measure moves a little when the turning model's highlights pass behind the box, and by
# far more for a letter typed or a new page.
near() { [ $(($1 - $2)) -le 30 ] && [ $(($2 - $1)) -le 30 ]; }
# Waits until the box text stays the same over two screenshots; prints its measure.
settled() {
  local last=-1000 now
  for _ in $(seq 1 40); do
    shot "$1"
    now=$(box_text "$1")
    near "$now" "$last" && { echo "$now"; return 0; }
    last=$now
    sleep 0.3
  done
  return 1
}
page=$(settled 5-page0) || fail "the first page never finished typing"
pages=1 gone=0
for i in $(seq 1 20); do
  press space
  next=$(settled "5-page$i") || fail "page $((pages + 1)) never finished typing"
  if [ "$next" -lt 10 ]; then gone=1; break; fi
  near "$next" "$page" || pages=$((pages + 1))
  page=$next
done
[ $gone = 1 ] || fail "the prologue did not end"
[ $pages -ge 3 ] || fail "only $pages different prologue pages were seen"
empty_screen() { region_dark "$1" 0 0 800 600; }
wait_for 6-town 20 empty_screen 6-town || fail "the town map (an empty scene) was not reached"
no_error town

close_game
pass "title -> prologue ($pages pages) -> town map"
