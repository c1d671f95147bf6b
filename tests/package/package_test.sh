#!/usr/bin/env bash
# The Debian package as a user's machine gets it: built with CPack from this build tree,
# checked by lintian (no error, no warning), unpacked into a scratch root and run from there as
# root and as an unprivileged player. Each keeps its settings in its own data folder only.
# Arguments: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
for cmd in cpack dpkg-deb lintian desktop-file-validate appstreamcli file setpriv; do
  command -v "$cmd" >/dev/null || { echo "missing $cmd (./scripts/install-deps.sh test)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vm-package.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || fail "no package made"
echo "package: $(basename "$deb")"

# lintian names every error and warning; informational notes do not count.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
grep -v 'root privileges is not recommended' "$work/lintian.log" || true
if grep -qE '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "section: $(field Section)"
for lib in libc6 libgcc-s1 libstdc++6 libsdl2-2.0-0 libasound2; do
  field Depends | grep -qE "(^|, )${lib//+/\\+} \(>= " || fail "Depends lacks a bounded $lib: $(field Depends)"
done
[ "$(field Recommends)" = xdg-utils ] || fail "Recommends: $(field Recommends)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no extended description"

root=$work/root
dpkg-deb -x "$deb" "$root"
chmod 755 "$root"
for f in usr/games/vantrel-marivolant usr/lib/games/vantrel-marivolant/marivo \
  usr/share/games/vantrel-marivolant/marivo.gfx usr/share/games/vantrel-marivolant/marivo.snd \
  usr/share/games/vantrel-marivolant/marivo.html usr/share/man/man6/vantrel-marivolant.6.gz \
  usr/share/doc/vantrel-marivolant/copyright usr/share/doc/vantrel-marivolant/changelog.Debian.gz \
  usr/share/applications/vantrel-marivolant.desktop \
  usr/share/icons/hicolor/32x32/apps/vantrel-marivolant.png \
  usr/share/icons/hicolor/256x256/apps/vantrel-marivolant.png; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
file -b "$root/usr/lib/games/vantrel-marivolant/marivo" | grep -q ', stripped' || fail "the program is not stripped"
head -1 "$root/usr/share/doc/vantrel-marivolant/copyright" |
  grep -qF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || fail "copyright is not DEP-5"
grep -q '^License: Expat' "$root/usr/share/doc/vantrel-marivolant/copyright" || fail "copyright names no MIT licence"
zcat "$root/usr/share/man/man6/vantrel-marivolant.6.gz" | grep -q '^\.TH VANTREL-MARIVOLANT 6' || fail "man page section"
for word in WINDOW NOMOUSE DODEBUG marivo.ini abgelehnt; do
  zcat "$root/usr/share/man/man6/vantrel-marivolant.6.gz" | grep -qF "$word" || fail "man page lacks $word"
done
desktop-file-validate "$root/usr/share/applications/vantrel-marivolant.desktop"
appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml

launcher=$root/usr/games/vantrel-marivolant
version=$("$launcher" --version)
[ "$version" = "Vantrel Marivolant $(field Version | sed 's/-[^-]*$//')" ] || fail "--version says '$version'"

# One run of the unpacked game on SDL's headless drivers as `who` (root or a player id), with
# its own home; a quit event (SIGTERM) after a second and a half.
play_as() {
  local who=$1 home=$work/home-$1
  mkdir -p "$home"
  local as=()
  if [ "$who" != root ]; then
    chown "$who:$who" "$home"
    as=(setpriv --reuid="$who" --regid="$who" --clear-groups)
  fi
  "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$launcher" WINDOW >"$work/run-$who.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 1.5
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  # Closed by SIGTERM, it saves and then ends by that signal.
  [ "$status" -eq 143 ] || { cat "$work/run-$who.log" >&2; fail "the game as $who ended with $status"; }
  [ "$(stat -c %s "$home/data/vantrel-marivolant/marivo.ini")" -eq 599 ] ||
    fail "no settings in the data folder of $who"
}
if [ "$(id -u)" -eq 0 ]; then
  play_as root
  play_as 65534
  owner=$(stat -c %u "$work/home-65534/data/vantrel-marivolant/marivo.ini")
  [ "$owner" -eq 65534 ] || fail "the player's settings belong to $owner"
else
  play_as "$(id -u)"
fi
found=$(find "$root" -name 'marivo.ini*')
[ -z "$found" ] || fail "settings written into the installed tree: $found"
echo "package checks passed"
