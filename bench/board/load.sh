#!/usr/bin/env bash
# Loads the real marivo-board on 127.0.0.1 with wrk, on PostgreSQL and on SQLite, at several
# numbers of stored rows: top-list reads (GET /api/v1/scores?limit=100) and verified
# submissions of two-minute bot games (POST /api/v1/scores, each game once), with req/s and
# the p50/p99 latencies. Bounded: every wrk run lasts a fixed time, the games are a fixed set.
#   bench/board/load.sh [--backends "postgresql sqlite"] [--rows "1000 100000 1000000"]
#                       [--read-seconds 10] [--submit-seconds 5] [--games 4000]
# Builds into build-bench-board/; each run's logs and summary.txt go to
# build-bench-board/load/<time>/. Starts its own PostgreSQL 15 (tests/board/pg_cluster.sh, with
# the server's default durability) and stops only what it started.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

backends="postgresql sqlite"
rows_list="1000 100000 1000000"
read_seconds=10
submit_seconds=5
games=4000
while [ $# -gt 0 ]; do
  case "$1" in
    --backends) backends=$2; shift 2 ;;
    --rows) rows_list=$2; shift 2 ;;
    --read-seconds) read_seconds=$2; shift 2 ;;
    --submit-seconds) submit_seconds=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    *) echo "usage: $0 [--backends LIST] [--rows LIST] [--read-seconds S] [--submit-seconds S] [--games N]" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh board-bench
build=$root/build-bench-board
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=ON \
  -DVM_BUILD_BOARD=ON >/dev/null
cmake --build "$build" -j"$jobs" --target marivo-board board_games >/dev/null
out=$build/load/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"

# The games, made once (several generators at a time) and kept for later runs.
pack=$build/games-$games.pack
if [ ! -s "$pack" ]; then
  parts=8
  pids=()
  for i in $(seq 0 $((parts - 1))); do
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/board_games" "$pack.$i" $((100000 + i * 1000000)) \
      $(( (games + parts - 1) / parts )) &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  cat $(for i in $(seq 0 $((parts - 1))); do echo "$pack.$i"; done) >"$pack"
  rm -f "$pack".[0-9]*
fi

board_pid=""
pg_state=""
cleanup() {
  if [ -n "$board_pid" ]; then kill "$board_pid" 2>/dev/null || true; wait "$board_pid" 2>/dev/null || true; fi
  if [ -n "$pg_state" ]; then bash tests/board/pg_cluster.sh stop "$pg_state"; fi
}
trap cleanup EXIT

# Starts the board on a free port with the given arguments; sets board_pid and port.
start_board() {
  local log=$1; shift
  "$build/marivo-board" --listen 127.0.0.1:0 "$@" 2>"$log" &
  board_pid=$!
  for _ in $(seq 1 200); do
    port=$(sed -n 's|.*bereit auf http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")
    [ -n "$port" ] && return 0
    kill -0 "$board_pid" 2>/dev/null || { cat "$log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
stop_board() {
  kill "$board_pid"; wait "$board_pid" || true; board_pid=""
}

# Fills the board's tables with `rows` rows of scores 0..19 999 (and a small stand-in
# recording each): the list and the ranks see a board of that size.
fill() {
  local backend=$1 url=$2 rows=$3
  if [ "$backend" = sqlite ]; then
    sqlite3 "${url#sqlite:}" <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO scores (name, score, level, frames, game_version, hash, submitted_at)
  SELECT 'Spieler ' || i, abs(random()) % 20000, 1 + abs(random()) % 15, 9000, '1.0.0',
         randomblob(32), 1766300000 + i FROM n;
INSERT INTO recordings (score_id, data) SELECT id, randomblob(64) FROM scores;
INSERT INTO score_tally (score, entries) SELECT score, count(*) FROM scores GROUP BY score;
ANALYZE;
SQL
  else
    psql -q -v ON_ERROR_STOP=1 "$url" <<SQL
INSERT INTO scores (name, score, level, frames, game_version, hash, submitted_at)
  SELECT 'Spieler ' || i, floor(random() * 20000)::bigint, 1 + floor(random() * 15)::int, 9000,
         '1.0.0', decode(md5(i::text) || md5((-i)::text), 'hex'), 1766300000 + i
  FROM generate_series(1, $rows) AS i;
INSERT INTO recordings (score_id, data) SELECT id, decode(repeat(md5(id::text), 2), 'hex') FROM scores;
INSERT INTO score_tally (score, entries) SELECT score, count(*) FROM scores GROUP BY score;
VACUUM ANALYZE;
SQL
  fi
}

result() { sed -n 's/^RESULT //p' "$1"; }

# CPU time (clock ticks) of a process and its children: the board with its verification
# workers, or the PostgreSQL server with its backends. What a run got of the machine.
tree_ticks() {
  local total=0 pid
  for pid in "$1" $(pgrep -P "$1" || true); do
    if [ -r "/proc/$pid/stat" ]; then
      total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat")))
    fi
  done
  echo "$total"
}
hz=$(getconf CLK_TCK)
# Runs wrk with its arguments into the file $1 and appends the cores the board (and the
# database server, where there is one) used meanwhile.
measure() {
  local file=$1; shift
  local db_pid="" b0 b1 d0=0 d1=0 t0 t1
  [ -n "$pg_state" ] && db_pid=$(head -1 "$pg_dir/data/postmaster.pid")
  b0=$(tree_ticks "$board_pid"); [ -n "$db_pid" ] && d0=$(tree_ticks "$db_pid")
  t0=$(date +%s.%N)
  wrk "$@" >"$file"
  t1=$(date +%s.%N)
  b1=$(tree_ticks "$board_pid"); [ -n "$db_pid" ] && d1=$(tree_ticks "$db_pid")
  awk -v b=$((b1 - b0)) -v d=$((d1 - d0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { s = t1 - t0; printf "CORES board=%.2f database=%.2f\n", b / hz / s, d / hz / s }' >>"$file"
}
cores() { sed -n 's/^CORES //p' "$1"; }

summary=$out/summary.txt
{
  echo "machine: $(nproc) CPUs, $(uname -r); wrk $(wrk -v 2>&1 | head -1 | awk '{print $2}')"
  echo "games: $games two-minute bot games ($pack)"
} >"$summary"

for backend in $backends; do
  if [ "$backend" = postgresql ]; then
    pg_state=$out/pg.state
    PG_CLUSTER_OPTIONS="-c shared_buffers=512MB -c max_wal_size=4GB" bash tests/board/pg_cluster.sh start "$pg_state"
    pg_dir=$(sed -n 's/^dir=//p' "$pg_state")
    pg_port=$(sed -n 's/^port=//p' "$pg_state")
    export PGPASSFILE=$pg_dir/pgpass
  fi
  for rows in $rows_list; do
    if [ "$backend" = sqlite ]; then
      url=sqlite:$out/board-$rows.sqlite
    else
      psql -q "postgresql://board@127.0.0.1:$pg_port/postgres" -c "CREATE DATABASE board_$rows"
      url=postgresql://board@127.0.0.1:$pg_port/board_$rows
    fi
    tag=$backend-$rows
    # The board makes its schema; then the rows go in behind its back.
    start_board "$out/$tag-schema.log" --database "$url" --verifiers 0
    stop_board
    fill "$backend" "$url" "$rows"
    start_board "$out/$tag.log" --database "$url" --submissions-per-minute 0 \
      --database-connections 16 --threads 64
    load=$(cut -d' ' -f1 /proc/loadavg)
    curl -fsS "http://127.0.0.1:$port/api/v1/scores?limit=100" >/dev/null
    measure "$out/$tag-read.txt" -t4 -c32 -d"${read_seconds}s" --timeout 5s -s bench/board/read.lua \
      "http://127.0.0.1:$port/api/v1/scores?limit=100"
    # The same list as a fresh answer every time (the board's one-second keeping off).
    stop_board
    start_board "$out/$tag-uncached.log" --database "$url" --submissions-per-minute 0 \
      --database-connections 16 --threads 64 --list-cache-ms 0
    measure "$out/$tag-read-uncached.txt" -t4 -c32 -d"${read_seconds}s" --timeout 5s -s bench/board/read.lua \
      "http://127.0.0.1:$port/api/v1/scores?limit=100"
    measure "$out/$tag-submit.txt" -t4 -c32 -d"${submit_seconds}s" --timeout 10s -s bench/board/submit.lua \
      "http://127.0.0.1:$port" -- "$pack" 4
    stop_board
    for kind in read read-uncached submit; do
      echo "$tag load=$load $kind: $(result "$out/$tag-$kind.txt") $(cores "$out/$tag-$kind.txt")" | tee -a "$summary"
    done
  done
  if [ -n "$pg_state" ]; then bash tests/board/pg_cluster.sh stop "$pg_state"; pg_state=""; fi
done
echo "Summary: $summary"
