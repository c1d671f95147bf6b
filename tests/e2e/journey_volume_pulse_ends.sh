#!/usr/bin/env bash
# The system volume under PulseAudio with a null sink, as the player left it: two copies
# whichever quits first, a kill of the game's whole process group and of the game with its
# watcher, the game in the background.
source "$(dirname "$0")/lib.sh"
e2e_begin volume_pulse_ends
source "$(dirname "$0")/soundserver.sh"
source "$(dirname "$0")/desktop_volume.sh"
run_volume_ends pulse
