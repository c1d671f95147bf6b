# A real sound server for a journey (sourced after lib.sh): PulseAudio, or PipeWire with its
# pulse server, with a null sink, run as a user of its own with a runtime folder of its own,
# so that nothing of the machine's own sound is touched. The game runs as that user: ALSA's
# "default" and its "Master" reach the server through the pulse plugin (libasound2-plugins),
# as on a desktop, and SDL plays through it. The sink's volume is read with pactl.
#
#   start_sound_server pulse|pipewire
#   sink_volume            "LEFT RIGHT", the sink's raw values (65536 is 100 %)
#   sink_percent           "LEFT% RIGHT%" in whole per cent, as pactl shows them
#   set_sink_volume L [R]  raw values
#   as_sound_user CMD...   a command as that user, in the server's environment

# Root runs the server as nobody (PulseAudio refuses root, and the runtime folder must be the
# user's); anyone else as themselves, beside whatever server their desktop has.
if [ "$(id -u)" -eq 0 ]; then
  SOUND_UID=65534
  SOUND_GID=65534
  AS_SOUND_USER=(setpriv --reuid=$SOUND_UID --regid=$SOUND_GID --clear-groups)
else
  SOUND_UID=$(id -u)
  SOUND_GID=$(id -g)
  AS_SOUND_USER=()
fi

as_sound_user() {
  "${AS_SOUND_USER[@]}" env HOME="$SOUND_HOME" XDG_RUNTIME_DIR="$SOUND_RUNTIME" \
    PATH=/usr/bin:/bin "$@"
}

start_sound_server() {
  SOUND_KIND=$1
  local cmd
  case $SOUND_KIND in
    pulse) for cmd in pulseaudio pactl parec; do
             command -v $cmd >/dev/null || skip "$cmd is not installed"; done ;;
    pipewire) for cmd in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
                command -v $cmd >/dev/null || skip "$cmd is not installed"; done ;;
    *) fail "no sound server $SOUND_KIND" ;;
  esac
  [ "$(id -u)" -ne 0 ] || command -v setpriv >/dev/null || skip "setpriv is not installed"
  [ -e /usr/share/alsa/alsa.conf.d/pulse.conf ] || [ -e /etc/alsa/conf.d/99-pulse.conf ] ||
    skip "ALSA's pulse plugin (libasound2-plugins) is not installed"
  SOUND_DIR=$WORK/sound
  SOUND_HOME=$SOUND_DIR/home
  SOUND_RUNTIME=$SOUND_DIR/run
  mkdir -p "$SOUND_HOME" "$SOUND_RUNTIME"
  chmod 755 "$SOUND_DIR"
  chmod 700 "$SOUND_RUNTIME"
  chown -R "$SOUND_UID:$SOUND_GID" "$SOUND_HOME" "$SOUND_RUNTIME"
  case $SOUND_KIND in
    pulse)
      # exec: the id recorded for the cleanup is the server's own.
      (exec "${AS_SOUND_USER[@]}" env HOME="$SOUND_HOME" XDG_RUNTIME_DIR="$SOUND_RUNTIME" \
        PATH=/usr/bin:/bin pulseaudio --daemonize=no --exit-idle-time=-1 -n \
        -L "module-null-sink sink_name=journey" -L module-native-protocol-unix) \
        >"$WORK/sound-server.log" 2>&1 &
      PIDS+=($!)
      ;;
    pipewire)
      # Its session manager wants a session bus: one of its own in the runtime folder. Each
      # part is started on its own, so that the cleanup ends each by its id.
      local bus="unix:path=$SOUND_RUNTIME/bus" part
      (exec "${AS_SOUND_USER[@]}" env HOME="$SOUND_HOME" XDG_RUNTIME_DIR="$SOUND_RUNTIME" \
        PATH=/usr/bin:/bin dbus-daemon --session --nofork --nopidfile --address="$bus") \
        >"$WORK/sound-bus.log" 2>&1 &
      PIDS+=($!)
      for _ in $(seq 50); do [ -S "$SOUND_RUNTIME/bus" ] && break; sleep 0.1; done
      for part in pipewire wireplumber pipewire-pulse; do
        (exec "${AS_SOUND_USER[@]}" env HOME="$SOUND_HOME" XDG_RUNTIME_DIR="$SOUND_RUNTIME" \
          PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" $part) >>"$WORK/sound-server.log" 2>&1 &
        PIDS+=($!)
        # The session manager and the pulse server give up at once when pipewire does not
        # answer yet, as on a busy machine it may not.
        if [ $part = pipewire ]; then
          for _ in $(seq 100); do [ -S "$SOUND_RUNTIME/pipewire-0" ] && break; sleep 0.1; done
        fi
      done
      # Without pipewire-alsa (which cannot be installed beside PulseAudio), ALSA's default
      # goes through the pulse plugin to pipewire-pulse, as the plugin's own hook would do.
      printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$SOUND_HOME/.asoundrc"
      chown "$SOUND_UID:$SOUND_GID" "$SOUND_HOME/.asoundrc"
      ;;
  esac
  local end=$((SECONDS + 30)) sink=
  while [ $SECONDS -lt $end ]; do
    sink=$(as_sound_user pactl get-default-sink 2>/dev/null || true)
    if [ -n "$sink" ] && as_sound_user pactl get-sink-volume @DEFAULT_SINK@ >/dev/null 2>&1; then
      break
    fi
    sink=
    sleep 0.2
  done
  [ -n "$sink" ] || fail "the $SOUND_KIND server did not come up: $(tail -5 "$WORK/sound-server.log")"
  log "$(as_sound_user pactl info | sed -n 's/^Server Name: //p'), sink $sink"
}

sink_volume() {
  as_sound_user pactl get-sink-volume @DEFAULT_SINK@ |
    awk -F'[:/,]' '/^Volume:/ {gsub(/ /, "", $3); gsub(/ /, "", $7); print $3, $7; exit}'
}

sink_percent() {
  local l r
  read -r l r <<<"$(sink_volume)"
  echo "$(( (l * 100 + 32768) / 65536 ))% $(( (r * 100 + 32768) / 65536 ))%"
}

set_sink_volume() {
  as_sound_user pactl set-sink-volume @DEFAULT_SINK@ "$1" "${2:-$1}"
}

# Waits up to $2 ms for sink_volume (or, for "L% R%", sink_percent) to show $1; the journey
# fails with $3 otherwise.
expect_sink() {
  local want=$1 ms=$2 what=$3 got t0
  t0=$(date +%s%N)
  while :; do
    if [[ $want == *% ]]; then got=$(sink_percent); else got=$(sink_volume); fi
    [ "$got" = "$want" ] && return 0
    [ $(( ($(date +%s%N) - t0) / 1000000 )) -gt "$ms" ] && break
    sleep 0.05
  done
  snap "sink-$got"
  fail "$what: the sink holds '$got', not '$want'"
}
