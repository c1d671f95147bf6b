#!/usr/bin/env bash
# An unpacked copy (packs beside the executable) in a folder the player cannot write: the
# settings go to the per-user folder and are read from there at the next start. Run as an
# unprivileged user, since root writes anywhere.
source "$(dirname "$0")/lib.sh"
e2e_begin readonly
start_xvfb
make_portable
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "setpriv is not installed"
  # The install tree stays root's (not writable for the player); the player owns home.
  chown -R 65534:65534 "$HOME" "$XDG_DATA_HOME"
  chmod 755 "$WORK" "$WORK/prefix" "$WORK/prefix/games" "$WORK/prefix/lib" "$WORK/prefix/lib/games" "$PROG_DIR"
  RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$PROG_DIR" &&
    fail "the program folder is writable for the player"
else
  chmod a-w "$PROG_DIR"
  [ -w "$PROG_DIR" ] && skip "this user can write a read-only folder"
fi
GAME_ENV=(HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME" DISPLAY="$DISPLAY")

start_at_main_menu
# Einstellungen -> Allgemeines: Menübewegung "Aus" (Left from "Langsam").
open_settings_page general
key Left
wait_rest 5000 ${PAGE_RECT[general]}
screen save "$WORK/general.ppm"
key Escape
wait_page settings
key Escape
wait_page main
quit_from_main_menu

[ ! -e "$PROG_DIR/marivo.ini" ] || fail "a settings file appeared in the read-only program folder"
[ -z "$(find "$PROG_DIR" -name 'marivo.ini*')" ] || fail "temporary settings files left in the program folder"
dump_settings "$USER_DIR/marivo.ini"
expect_setting MenuMovement 3
expect_setting FolderText "$PROG_DIR/"

# The next start reads the user folder's file.
start_at_main_menu
open_settings_page general
# shellcheck disable=SC2086
screen_same "$WORK/general.ppm" ${PAGE_RECT[general]} || { snap general-restart; fail "the menu motion was not read back"; }
key Right # "Aus" -> "Langsam"
key Escape
wait_page settings
key Escape
wait_page main
quit_from_main_menu
dump_settings "$USER_DIR/marivo.ini"
expect_setting MenuMovement 0
[ ! -e "$PROG_DIR/marivo.ini" ] || fail "a settings file appeared in the read-only program folder"
