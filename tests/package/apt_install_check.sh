#!/usr/bin/env bash
# The package installed with apt on a freshly made minimal Debian 12 (debootstrap into a
# scratch folder), played there as root and as a new user, then purged. Heavier than the
# suite's unpacked check (it downloads SDL and its dependencies), so it is run by hand:
#   sudo tests/package/apt_install_check.sh build/vantrel-marivolant_*.deb
# CI_CACHE as in .ci/run reuses the cached base system.
set -euo pipefail
deb=$(readlink -f "$1")
[ -f "$deb" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root" >&2; exit 1; }
cache=${CI_CACHE:-/var/tmp/vantrel-ci-cache}
mirror=$(awk '/^URIs:/ {print $2; exit} /^deb / {print $2; exit}' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

root=$(mktemp -d /var/tmp/vm-apt.XXXXXX)
chmod 755 "$root"
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" || umount -l "${mounted[$i]}"; done
  grep -q " $root" /proc/mounts || rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -s "$cache/bookworm-minbase.tgz" ]; then
  debootstrap --variant=minbase --unpack-tarball="$cache/bookworm-minbase.tgz" bookworm "$root" "$mirror" >/dev/null
else
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }

in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version} ${Status}' vantrel-marivolant)"
for f in /usr/games/vantrel-marivolant /usr/lib/games/vantrel-marivolant/marivo \
  /usr/share/games/vantrel-marivolant/marivo.gfx /usr/share/man/man6/vantrel-marivolant.6.gz \
  /usr/share/doc/vantrel-marivolant/copyright; do
  [ -e "$root$f" ] || fail "$f is not installed"
done
in_root vantrel-marivolant --version

# Played once as root and once as a new user, each on SDL's headless drivers.
in_root useradd -m player
play() {
  local user=$1 home=$2
  chroot "$root" /usr/bin/env -i PATH=/usr/games:/usr/bin:/bin HOME="$home" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    setpriv --reuid="$user" --regid="$user" --init-groups \
    /bin/sh -c 'vantrel-marivolant WINDOW & p=$!; sleep 2; kill -TERM $p; wait $p; s=$?
      [ $s -eq 143 ] || { echo "the game ended with $s" >&2; exit 1; }'
  [ "$(stat -c %s "$root$home/.local/share/vantrel-marivolant/marivo.ini")" -eq 599 ] ||
    fail "no settings in $home/.local/share/vantrel-marivolant/"
  echo "$user: settings in $home/.local/share/vantrel-marivolant/marivo.ini"
}
play root /root
play player /home/player
found=$(find "$root/usr" -name 'marivo.ini*')
[ -z "$found" ] || fail "settings written into the installed tree: $found"

in_root apt-get purge -y -qq vantrel-marivolant >/dev/null
for d in /usr/lib/games/vantrel-marivolant /usr/share/games/vantrel-marivolant /usr/games/vantrel-marivolant; do
  [ ! -e "$root$d" ] || fail "$d is left after purge"
done
echo "apt install, play as root and as a user, purge: passed"
