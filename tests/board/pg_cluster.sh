#!/usr/bin/env bash
# A PostgreSQL 15 of the tests' own: a new cluster in a temporary folder, on a free port of
# 127.0.0.1 only, with a password of its own (in a pgpass file, never on a command line).
#   pg_cluster.sh start STATE   starts it; STATE gets the lines "dir=...", "port=..."
#   pg_cluster.sh stop STATE    stops it and removes its folder
# As root the server runs as "nobody" (PostgreSQL refuses root), in a folder outside /root.
# PG_CLUSTER_OPTIONS replaces the server options beyond the port (default: no fsync, which a
# test's throw-away data does not need; the load script passes its own).
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
mode=$1
state=$2

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

case "$mode" in
  start)
    [ -x "$bin/initdb" ] || { echo "pg_cluster: $bin/initdb is missing (package postgresql-15)" >&2; exit 3; }
    # initdb writes to /dev/null as the server's user; say so plainly when it cannot.
    as_owner test -w /dev/null ||
      { echo "pg_cluster: /dev/null is not writable for the server's user ($(stat -c %A /dev/null))" >&2; exit 3; }
    dir=$(mktemp -d "${TMPDIR:-/tmp}/board-pg.XXXXXX")
    chmod 0755 "$dir"
    mkdir "$dir/data" "$dir/run"
    if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir/data" "$dir/run"; fi
    chmod 0700 "$dir/data"
    # The password the board reads from its pgpass file; the server keeps only its hash.
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    (umask 077; printf '%s\n' "$password" >"$dir/run/password")
    if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir/run/password"; fi
    as_owner "$bin/initdb" -D "$dir/data" -U board --pwfile="$dir/run/password" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/run/initdb.log"
    rm -f "$dir/run/password"
    port=""
    for try in 1 2 3 4 5; do
      port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
      if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/run/server.log" -w -t 60 \
           -o "-k $dir/run -p $port -c listen_addresses=127.0.0.1 -c max_connections=200 ${PG_CLUSTER_OPTIONS--c fsync=off}" \
           start >/dev/null; then
        break
      fi
      port=""
    done
    [ -n "$port" ] || { cat "$dir/run/server.log" >&2; exit 1; }
    (umask 077; printf '127.0.0.1:%s:*:board:%s\n' "$port" "$password" >"$dir/pgpass")
    printf 'dir=%s\nport=%s\n' "$dir" "$port" >"$state"
    ;;
  stop)
    [ -f "$state" ] || exit 0
    dir=$(sed -n 's/^dir=//p' "$state")
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
      rm -rf "$dir"
    fi
    rm -f "$state"
    ;;
  *) echo "usage: $0 start|stop STATE" >&2; exit 2 ;;
esac
