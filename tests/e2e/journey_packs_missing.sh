#!/usr/bin/env bash
# Both packs missing: the sound pack's message comes first, then the picture pack's, each in a
# box titled "Fehler!" that waits for the user and on standard error; then the program ends
# without writing settings anywhere.
source "$(dirname "$0")/lib.sh"
e2e_begin packs_missing
command -v xwininfo >/dev/null || skip "xwininfo (x11-utils) is not installed"
start_xvfb
rm "$DATA_DIR/marivo.gfx" "$DATA_DIR/marivo.snd"
start_game

sound_text='Etwas stimmt mit dem Soundfile nicht !'
gfx_text='Ich kann die Grafiken nicht laden !'

box=$(wait_error_box 20) || fail "no message box for the missing sound pack"
snap sound-box
sleep 0.5
game_alive || fail "the program did not wait for the first box"
grep -qF "Fehler!: $sound_text" "$GAME_ERR" || fail "the sound message is not on stderr: $(cat "$GAME_ERR")"
grep -qF "$gfx_text" "$GAME_ERR" && fail "the graphics message came before the sound box was dismissed"
dismiss_box "$box"

# The second box: the graphics message, after the sound message.
end=$((SECONDS + 15))
while [ $SECONDS -lt $end ] && ! grep -qF "$gfx_text" "$GAME_ERR"; do sleep 0.1; done
grep -qF "Fehler!: $gfx_text" "$GAME_ERR" || fail "no graphics message after the sound box"
box=$(wait_error_box 10) || fail "no message box for the missing picture pack"
snap gfx-box
sleep 0.5
game_alive || fail "the program did not wait for the second box"
dismiss_box "$box"
wait_exit 20
log "program ended with status $GAME_STATUS"

# Exactly the two messages, in this order.
mapfile -t lines < <(grep -F 'Fehler!' "$GAME_ERR")
[ "${#lines[@]}" -eq 2 ] || fail "expected two messages, got: ${lines[*]}"
[ "${lines[0]}" = "Fehler!: $sound_text" ] || fail "first message: ${lines[0]}"
[ "${lines[1]}" = "Fehler!: $gfx_text" ] || fail "second message: ${lines[1]}"
[ -z "$(find "$WORK/prefix" -name 'marivo.ini*')" ] || fail "settings written to the program folder"
[ ! -e "$SETTINGS_FILE" ] || fail "settings written to the user folder"
[ -z "$(error_box)" ] || fail "a message box is still open"
