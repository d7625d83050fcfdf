#!/usr/bin/env bash
# Starts vorlan on a virtual display from a program directory of its own (binary, vorlan.sdb,
# vorlan.ini naming two categories) and checks that its main window comes up and stays up.
set -euo pipefail
bin="$1"
db="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$dir/vorlan"
cp "$db" "$dir/vorlan.sdb"
printf '[配置]\r\n类别=<新闻><博客>\r\n' | iconv -f UTF-8 -t GBK >"$dir/vorlan.ini"
sqlite3 "$dir/vorlan.sdb" "insert into rule(class,name,url,isdo,type) values(1,'demo','http://127.0.0.1:9/',1,0);"

# The suite runs offscreen; this test wants the real X11 platform on the virtual display.
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0/vorlan" & pid=$!
  for _ in $(seq 1 150); do
    xwininfo -root -tree | grep -q "沃兰新文章监控提醒" && break
    sleep 0.2
  done
  if ! xwininfo -root -tree | grep -q "沃兰新文章监控提醒"; then
    echo "the main window did not appear"; kill "$pid"; exit 1
  fi
  sleep 1
  kill -0 "$pid" || { echo "vorlan ended by itself"; exit 1; }
  kill "$pid"; wait "$pid" || true
' "$dir"
echo "vorlan came up on the virtual display"
