#!/usr/bin/env bash
# The real game under X, driven by key presses: the title fades in, space shows the menu,
# "最初から始める" fades into the prologue, its pages are typed into the message box and
# advanced with space, and the end of the script leads to the town map, where Down, Space and
# B walk to the desert, open its table and close it. Each stage is checked on a screenshot;
# the screenshots stay in e2e-artifacts/ when a check fails.
. "$(dirname "$0")/lib.sh"
e2e_init title_to_town "$@"
make_workdir
start_game

title_shown() { region_lit "$1" 90 100 630 100; }
menu_shown() { [ "$(bright "$1" 20 440 175 90)" -gt 100 ]; }
box_has_text() { [ "$(prologue_box_text "$1")" -gt 40 ]; }

# 1. The title picture fades in (51 steps of 0.03 s); the rest of the screen stays dark.
wait_for 1-title 20 title_shown 1-title || fail "no title picture at (90,100)-(720,200)"
sleep 1
shot 1-title
title_shown 1-title || fail "the title picture went away"
region_dark 1-title 0 250 800 150 || fail "the screen below the title picture is not dark"
no_error title

# 2. Space shows the menu in its frame at (20, 440). The key is held until the menu shows (a
# press released within one slow frame would go unseen); held on, it decides the first row,
# "ロード", which a new work folder without saves has disabled.
hold space
wait_for 2-menu 5 menu_shown 2-menu || fail "no menu text at (20,440)"
release space

# 3. The cursor to "最初から始める" (row 2): the cursor bar is the one warm (orange) row.
# Short taps, each checked on the screen.
title_menu_to_row 3-cursor 2

# 4. Decide: the title fades out into the prologue, whose model and message box fade in
# and whose first page is typed into the box. Space is held until the menu fades.
menu_fading() { ! menu_shown "$1"; }
hold space
wait_for 4-leaving 10 menu_fading 4-leaving || fail "decide on row 2 did not leave the title"
release space
wait_for 4-prologue 30 box_has_text 4-prologue || fail "no text in the message box"
no_error prologue

# 5. Each page is typed out (its text stops changing), then space shows the next one. At the
# script's end the scene fades out and changes to the town map.
read_prologue 5-page
pages=$PROLOGUE_PAGES
[ $pages -ge 3 ] || fail "only $pages different prologue pages were seen"
# 6. The town map of the new game fades in: the map under the labels of the city at
# (370, 400) and of the desert at (80, 120), the blinking cursor at the city's.
town_shown() { label_shown "$1" 370 400 170 && label_shown "$1" 80 120 && region_lit "$1" 0 300 800 80; }
wait_for 6-town 20 town_shown 6-town || fail "the town map with its two labels was not reached"
no_error town

# The end of the fade-in: the map above the city (where no cursor blinks) stays the same
# from one screenshot to the next. That screenshot, 6-still, is what later ones are set
# against.
still=0
for i in $(seq 1 40); do
  sleep 0.3
  shot 6-still
  changed 6-still 6-town 0 0 800 380 || { still=1; break; }
  cp "$ART/6-still.ppm" "$ART/6-town.ppm"
done
[ $still = 1 ] || fail "the town map never stopped fading"
# The window cursor (28 x 28) stands 30 px left of and 6 px above the current label and
# blinks: its box changes from one screenshot to the next, and a box it comes to differs
# from 6-still. The waits take screenshots until that shows.
wait_for 6-cursor 10 changed 6-cursor 6-still 340 394 28 28 || fail "no blinking cursor at the city's label"
# The keys are held until the screen shows what they did: the town map acts once on a held
# arrow or decide, and a held cancel only closes what is open.
# 7. Down moves the cursor to the desert's label.
hold Down
wait_for 7-down 10 changed 7-down 6-still 50 114 28 28 || fail "Down did not move the cursor to the desert's label"
release Down
# 8. Space opens the desert's table with "Stage1" below the label.
stage1_shown() { [ "$(bright "$1" 93 148 60 24)" -gt 20 ]; }
hold space
wait_for 8-table 10 stage1_shown 8-table || fail "Space did not open the desert's table with Stage1"
release space
label_shown 8-table 370 400 170 || fail "the open table covers the city's label"
# 9. B closes it again.
stage1_gone() { [ "$(bright "$1" 93 148 60 24)" -lt 5 ]; }
hold b
wait_for 9-closed 10 stage1_gone 9-closed || fail "B did not close the desert's table"
release b
no_error "town map"

close_game
pass "title -> prologue ($pages pages) -> town map, its desert table opened and closed"
