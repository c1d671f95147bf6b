#!/usr/bin/env bash
# Unpacked below a path of more than 255 characters, the game finds its packs, starts, and
# keeps its settings in its own folder.
source "$(dirname "$0")/lib.sh"
e2e_begin long_path
start_xvfb
deep=$WORK
while [ ${#deep} -lt 260 ]; do deep=$deep/ein-recht-langer-ordnername; done
mkdir -p "$deep"
mv "$WORK/prefix" "$deep/prefix"
PROG_DIR=$deep/prefix/lib/games/vantrel-marivolant
DATA_DIR=$deep/prefix/share/games/vantrel-marivolant
LAUNCHER=$deep/prefix/games/vantrel-marivolant
make_portable
program="$PROG_DIR/marivo"
[ ${#program} -ge 300 ] || fail "the path is only ${#program} characters"
log "program path of ${#program} characters"
start_at_main_menu
quit_from_main_menu
grep -q "Fehler" "$GAME_ERR" && fail "the game reported: $(cat "$GAME_ERR")"
dump_settings "$PROG_DIR/marivo.ini"
expect_setting Valid 1
