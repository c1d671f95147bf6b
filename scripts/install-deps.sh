#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those. Safe to run again.
#   install-deps.sh play   what building and playing the game needs
#   install-deps.sh test   that, and every tool the test suite uses
#   install-deps.sh web    what building the browser version needs (web-test: and playing it
#                          headless in Chromium and Firefox)
#   install-deps.sh board  what the highscore board needs: the browser version and the
#                          server's libraries (board-bench: and PostgreSQL and wrk to load it)
# Without root the script uses sudo; where there is no sudo it names the packages and the
# command to run, and stops.
set -euo pipefail

# Building and running: compiler, CMake, SDL2, ALSA, and the font the picture generator
# rasterises (with FreeType).
play_packages=(
  g++ cmake make pkg-config libsdl2-dev libasound2-dev
  libfreetype-dev fonts-dejavu-core
)

# The browser build on top of the play set (the packs come from the native generator).
web_packages=(emscripten python3)

# Playing it headless: Chromium, and Firefox ESR over WebDriver BiDi with a PulseAudio null
# sink for its sound; node runs the audio worklet's tests.
web_test_packages=(chromium firefox-esr pulseaudio python3-websocket nodejs)

# The highscore board server marivo-board: HTTP, JSON, SQLite and PostgreSQL clients.
board_packages=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev)

# The test suite on top of that.
test_packages=(
  # unit tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing with libFuzzer
  clang libclang-rt-14-dev
  # headless end-to-end runs; SDL's X11 message box draws with the core X fonts
  xvfb xauth xdotool x11-utils imagemagick xfonts-base
  # full screen under a window manager, and a window under one with a panel
  openbox fluxbox
  # the game on a headless Wayland compositor: screenshots, keys, another user
  sway grim wtype
  # the system volume and the sound under real sound servers with a null sink: PulseAudio,
  # and PipeWire's pulse server beside it (pipewire-alsa cannot be installed with PulseAudio;
  # ALSA reaches either through the pulse plugin); a session bus for PipeWire's session
  # manager; recording and measuring the sink's output under load
  pulseaudio pulseaudio-utils libasound2-plugins pipewire pipewire-pulse wireplumber
  dbus-daemon sox stress-ng
  # the Debian package and its checks (dpkg-shlibdeps, lintian, desktop entry, metainfo)
  dpkg-dev file lintian desktop-file-utils appstream
  # the browser build and its headless run
  "${web_packages[@]}" "${web_test_packages[@]}"
  # the highscore board, tested against a PostgreSQL 15 of its own
  "${board_packages[@]}" postgresql-15
)

case "${1:-test}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  web) packages=("${play_packages[@]}" "${web_packages[@]}") ;;
  web-test) packages=("${play_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}") ;;
  board) packages=("${play_packages[@]}" "${web_packages[@]}" "${board_packages[@]}") ;;
  board-bench) packages=("${play_packages[@]}" "${web_packages[@]}" "${board_packages[@]}" postgresql-15 wrk) ;;
  *)
    echo "usage: $0 [play|test|web|web-test|board|board-bench]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    {
      echo "These Debian packages are missing: ${missing[*]}"
      echo "Install them as root, then run this command again:"
      echo "  apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
