#!/usr/bin/env bash
# dunlin under Xvfb: started with a database file it opens it (the backup copy beside the
# program shows that), stays up, and ends cleanly with status 0 on SIGTERM.
set -euo pipefail
dunlin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/program"
cp "$dunlin" "$work/program/dunlin"
sqlite3 "$work/test.sdb" "create table t1(id integer primary key, name text); insert into t1(name) values('a'), ('b');"

export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export QT_QPA_PLATFORM=xcb
bash "$(dirname "$0")/../support/with_xvfb.sh" bash -c '
  "$1/program/dunlin" "$1/test.sdb" &
  pid=$!
  sleep 3
  kill -0 "$pid" || { echo "dunlin is not running"; exit 1; }
  kill -TERM "$pid"
  wait "$pid"
' smoke "$work"
ls "$work/program/数据库备份/" | grep -q '^test.sdb__' || { echo "no backup copy: the file was not opened"; exit 1; }
test -f "$work/program/SqliteDB.ico"
echo "dunlin smoke test passed"
