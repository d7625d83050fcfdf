#!/usr/bin/env bash
# Ends vorlan with each of SIGTERM, SIGHUP and SIGINT and checks that it ends as its own exit
# does: promptly, with exit code 0, and with the database closed, so that vorlan.sdb alone
# (copied without its log) holds what was written while it ran.
set -euo pipefail
bin="$1"
db="$2"
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir "$dir/prog" "$dir/copy"
cp "$bin" "$dir/prog/vorlan"
printf '[配置]\r\n类别=<新闻>\r\n' | iconv -f UTF-8 -t GBK >"$dir/prog/vorlan.ini"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
sdb="$dir/prog/vorlan.sdb"

fail() { echo "$*"; exit 1; }
running() { kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }
opened_or_stopped() { [ -e "$sdb-wal" ] || stopped; }
# Waits up to a minute of the clock for a condition. vorlan gives its workers three seconds at
# most, so only a vorlan that hangs runs out of it, not one on a machine slowed by load.
within_a_minute() {
  local since=$SECONDS
  until "$@"; do
    [ $((SECONDS - since)) -lt 60 ] || return 1
    sleep 0.05
  done
}
for signal in TERM HUP INT; do
  rm -f "$sdb" "$sdb-wal" "$sdb-shm"
  cp "$db" "$sdb"
  "$dir/prog/vorlan" &
  pid=$!
  # The log file comes with vorlan's connection.
  within_a_minute opened_or_stopped && [ -e "$sdb-wal" ] || fail "vorlan did not open its database"
  sleep 0.5
  # Written beside vorlan: it stays in the log until the last connection, vorlan's, closes.
  sqlite3 "$sdb" "insert into rule(id,name) values(99,'$signal')"
  [ -s "$sdb-wal" ] || fail "the row did not go to the log"
  kill -"$signal" "$pid"
  within_a_minute stopped || fail "SIG$signal left vorlan running"
  rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "SIG$signal ended vorlan with status $rc"
  [ ! -e "$sdb-wal" ] || fail "SIG$signal left the log beside vorlan.sdb"
  cp "$sdb" "$dir/copy/vorlan.sdb"
  [ "$(sqlite3 "$dir/copy/vorlan.sdb" "pragma integrity_check")" = ok ] ||
    fail "SIG$signal left vorlan.sdb damaged"
  [ "$(sqlite3 "$dir/copy/vorlan.sdb" "select name from rule where id=99")" = "$signal" ] ||
    fail "after SIG$signal a copy of vorlan.sdb alone misses the last write"
  rm -f "$dir/copy/vorlan.sdb"
done
echo "SIGTERM, SIGHUP and SIGINT each ended vorlan through its exit, the database whole"
