#!/usr/bin/env bash
# Settings files a player may write where the program folder is not theirs: a writable
# marivo.ini in a read-only program folder (a shared machine's set-up) takes the change, and a
# marivo.ini that is a link has its linked file written while the link stays a link. Both
# keep the change across a restart. Run as an unprivileged user, since root writes anywhere;
# last, root meets a link another user planted in a sticky folder open to all.
source "$(dirname "$0")/lib.sh"
e2e_begin shared_settings
start_xvfb
make_portable
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is not installed"
  PLAYER=65534
  chown -R $PLAYER:$PLAYER "$HOME" "$XDG_DATA_HOME"
  chmod 755 "$WORK" "$WORK/prefix" "$WORK/prefix/games" "$WORK/prefix/lib" "$WORK/prefix/lib/games" "$PROG_DIR"
  RUN_AS=(setpriv --reuid=$PLAYER --regid=$PLAYER --clear-groups)
else
  PLAYER=$(id -u)
  RUN_AS=()
fi
GAME_ENV=(HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME" DISPLAY="$DISPLAY")
as_player() { "${RUN_AS[@]}" "$@"; }

# Menübewegung "Aus" through the general page, then quit.
set_motion_off_and_quit() {
  start_at_main_menu
  open_settings_page general
  key Left # "Langsam" -> "Aus"
  wait_rest 5000 ${PAGE_RECT[general]}
  key Escape
  wait_page settings
  key Escape
  wait_page main
  quit_from_main_menu
}

# A start that only quits: what it read is what it writes back.
start_and_quit() {
  start_at_main_menu
  quit_from_main_menu
}

log "-- a writable marivo.ini in a read-only program folder"
rm -f "$PROG_DIR/marivo.ini"
player=("${RUN_AS[@]}")
RUN_AS=()
start_and_quit # as the folder's owner: makes the file with the defaults
RUN_AS=("${player[@]}")
dump_settings "$PROG_DIR/marivo.ini"
expect_setting MenuMovement 0
chown $PLAYER "$PROG_DIR/marivo.ini"
chmod 644 "$PROG_DIR/marivo.ini"
if [ "$(id -u)" -ne 0 ]; then chmod a-w "$PROG_DIR"; fi
as_player test -w "$PROG_DIR" && { [ "$(id -u)" -eq 0 ] && fail "the program folder is writable for the player" || skip "this user can write a read-only folder"; }
as_player test -w "$PROG_DIR/marivo.ini" || fail "the player cannot write the settings file"
set_motion_off_and_quit
dump_settings "$PROG_DIR/marivo.ini"
expect_setting MenuMovement 3
[ -z "$(find "$PROG_DIR" -name 'marivo.ini.*')" ] || fail "temporary files left in the program folder"
[ ! -e "$USER_DIR/marivo.ini" ] || fail "the change went to the user folder instead"
grep -q "Einstellungen nicht gespeichert" "$GAME_ERR" && fail "the save reported a failure: $(cat "$GAME_ERR")"
start_and_quit
dump_settings "$PROG_DIR/marivo.ini"
expect_setting MenuMovement 3

log "-- marivo.ini is a link"
chmod u+w "$PROG_DIR"
mkdir -p "$WORK/shared"
mv "$PROG_DIR/marivo.ini" "$WORK/shared/marivo.ini"
ln -s ../../../../shared/marivo.ini "$PROG_DIR/marivo.ini"
[ -f "$PROG_DIR/marivo.ini" ] || fail "the link does not reach the file"
chown -R $PLAYER "$WORK/shared"
chown -h $PLAYER "$PROG_DIR/marivo.ini"
start_at_main_menu
open_settings_page general
key Right # "Aus" -> "Langsam": the file was read through the link
wait_rest 5000 ${PAGE_RECT[general]}
key Escape
wait_page settings
key Escape
wait_page main
quit_from_main_menu
[ -L "$PROG_DIR/marivo.ini" ] || fail "the link became a plain file"
dump_settings "$WORK/shared/marivo.ini"
expect_setting MenuMovement 0
start_and_quit
[ -L "$PROG_DIR/marivo.ini" ] || fail "the link became a plain file"
dump_settings "$WORK/shared/marivo.ini"
expect_setting MenuMovement 0
[ -z "$(find "$PROG_DIR" "$WORK/shared" -name 'marivo.ini.*')" ] || fail "temporary files left"

log "-- another user's link in a sticky folder open to all"
# The review's case: an unpacked copy in a folder like /tmp, where another user planted
# marivo.ini as a link to a file of root's. Root plays and quits: the file stays as it was,
# the settings go to root's own data folder, and the game says why.
if [ "$(id -u)" -eq 0 ]; then
  rm -f "$PROG_DIR/marivo.ini" "$USER_DIR/marivo.ini"
  echo "root's own file" >"$WORK/victim"
  chmod 1777 "$PROG_DIR"
  as_player ln -s "$WORK/victim" "$PROG_DIR/marivo.ini"
  RUN_AS=()
  start_and_quit
  [ "$(cat "$WORK/victim")" = "root's own file" ] || fail "root's file was written through another user's link"
  [ -L "$PROG_DIR/marivo.ini" ] || fail "the planted link was replaced"
  grep -qF "nicht gespeichert: $PROG_DIR/marivo.ini (ein Verweis eines anderen Benutzers" "$GAME_ERR" ||
    fail "the game did not say why it left the link alone: $(cat "$GAME_ERR")"
  dump_settings "$USER_DIR/marivo.ini"
  expect_setting Valid 1
else
  log "another user's link: only root can plant one for another user here"
fi
