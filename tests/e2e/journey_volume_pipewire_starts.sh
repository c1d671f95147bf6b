#!/usr/bin/env bash
# The system volume under PipeWire with a null sink, as the player left it: first starts at
# the nearest step, a level the player changed during a game kept however the game ends,
# left and right apart.
source "$(dirname "$0")/lib.sh"
e2e_begin volume_pipewire_starts
source "$(dirname "$0")/soundserver.sh"
source "$(dirname "$0")/desktop_volume.sh"
run_volume_starts pipewire
