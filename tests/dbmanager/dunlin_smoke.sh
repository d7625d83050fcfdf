#!/usr/bin/env bash
# dunlin on a virtual display: started with a database file it opens it (the backup copy
# beside the program shows that) and stays up. SIGTERM, SIGHUP and SIGINT each end it with
# status 0, asking nothing, also while a long statement of the SQL window runs inside the
# user's own transaction, and while the question about stopping such a statement is on screen:
# the transaction is rolled back, so the file holds what it held before it began.
set -euo pipefail
dunlin="$1"
# Everything below runs on a display of its own.
if [ -z "${DUNLIN_SMOKE_DISPLAY:-}" ]; then
  DUNLIN_SMOKE_DISPLAY=1 exec bash "$(dirname "$0")/../support/with_xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/program"
cp "$dunlin" "$work/program/dunlin"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
db="$work/test.sdb"
rows() { sqlite3 "$db" "select group_concat(id || ':' || s || ':' || w, ' ') from t"; }

fail() { echo "$*"; exit 1; }
# Waits up to $1 seconds for a condition.
until_true() {
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window() { xdotool search --onlyvisible --limit 1 --name "$1"; }
running() { kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }
gone() { ! visible "$1"; }
# Answers the box of that title with Enter.
answer() {
  until_true 10 visible "^$1\$" || fail "no box \"$1\""
  xdotool key Return
  until_true 10 gone "^$1\$" || fail "the box \"$1\" stayed"
}

start() {
  rm -f "$db" "$db-journal"
  sqlite3 "$db" "create table t(id integer primary key, s text, w text);
    insert into t values(1, 'a', 'x'), (2, 'b', 'y');"
  "$work/program/dunlin" "$db" &
  pid=$!
  until_true 30 visible "^dunlin" || fail "the main window did not appear"
  main=$(window "^dunlin")
  sleep 0.5
  running || fail "dunlin ended by itself"
}
# An open menu is the one window of dunlin's without a title of its own: it is named after
# the program.
menu_open() {
  xdotool search --onlyvisible --classname '^dunlin$' |
    xargs -rI{} xprop -id {} _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = "dunlin"'
}
# 开始事务 of the menu 其它操作, whose items come after 执行SQL语句.
begin_transaction() {
  xdotool mousemove --window "$main" 147 8 click 1
  until_true 10 menu_open || fail "the menu 其它操作 did not open"
  xdotool key Down Down Return
  answer "信息："
}
# The SQL window from its tool-bar button; `sql_run` runs a text in it with 确定.
open_sql_window() {
  xdotool mousemove --window "$main" 633 38 click 1
  until_true 10 visible "^执行SQL语句\$" || fail "the SQL window did not open"
  sql=$(window "^执行SQL语句\$")
}
sql_run() {
  xdotool mousemove --window "$sql" 301 149 click 1 key ctrl+a
  xdotool type "$1"
  xdotool mousemove --window "$sql" 497 336 click 1
}
# A statement of many seconds: with `write` it changes t (so stopping it would undo the
# transaction, which is asked first), else it only reads. Neither begins with "select", so the
# SQL window keeps running it as a statement (执行类), as it ran the insert before.
long_statement() {
  local numbers="with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000000)"
  if [ "$1" = write ]; then
    echo "update t set w = 'done' where ($numbers select count(*) from n) > 0"
  else
    echo "$numbers select count(*) from n"
  fi
}
# In the user's transaction, a row added and a long statement begun.
long_statement_in_transaction() {
  begin_transaction
  open_sql_window
  sql_run "insert into t values(100, 'pending', 'w')"
  answer "信息："
  sql_run "$(long_statement "$1")"
  until_true 10 visible "^请稍候\$" || fail "the long statement did not begin"
}

before="1:a:x 2:b:y"
for scene in "TERM idle" "HUP idle" "INT idle" "TERM reading" "TERM question"; do
  read -r signal what <<<"$scene"
  start
  case $what in
    reading)
      long_statement_in_transaction read
      sleep 1
      ;;
    question)
      long_statement_in_transaction write
      xdotool key Escape
      until_true 10 visible "^信息：\$" || fail "$scene: the stop question did not appear"
      ;;
  esac
  running || fail "$scene: dunlin ended before SIG$signal"
  kill -"$signal" "$pid"
  until_true 15 stopped || fail "$scene: SIG$signal left dunlin running"
  rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "$scene: SIG$signal ended dunlin with status $rc"
  [ ! -e "$db-journal" ] || fail "$scene: SIG$signal left the transaction's journal"
  [ "$(rows)" = "$before" ] || fail "$scene: after SIG$signal the file holds $(rows)"
done
compgen -G "$work/program/数据库备份/test.sdb__*" >/dev/null || fail "no backup copy: the file was not opened"
test -f "$work/program/SqliteDB.ico" || fail "no icon beside the program"
echo "dunlin smoke test passed"
