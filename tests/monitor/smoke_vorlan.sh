#!/usr/bin/env bash
# Starts vorlan on a virtual display from a program directory of its own (binary, vorlan.sdb,
# vorlan.ini naming two categories, popup alerts on) and checks, with the real X11 platform:
# - the main window comes up and stays up;
# - Alt+Q with the new-articles popup on screen hides the popup with the window;
# - the close button with the popup on screen ends the process;
# - the close button, "退出" of the tray menu, and SIGTERM, during an immediate fetch from a
#   loopback site that holds its answer for 15 seconds, end the process before that answer
#   comes, its memory staying small.
# The promptness is judged against the site's hold, not a wall-clock second, so a loaded
# machine that is slow at everything does not fail the test.
set -euo pipefail
bin="$1"
db="$2"
dir=$(mktemp -d)
site_pid=
trap '[ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir "$dir/prog"
cp "$bin" "$dir/prog/vorlan"
cp "$db" "$dir/prog/vorlan.sdb"
printf '[配置]\r\n类别=<新闻><博客>\r\n提醒方式=10010\r\n' | iconv -f UTF-8 -t GBK >"$dir/prog/vorlan.ini"

# The loopback site: /list is a page of three articles, /slow the same page after a hold of
# $hold seconds. An immediate fetch gives up on a transfer that stalls for 5 s and on an
# exchange that lasts 20 s: during the hold the site sends its headers and then a space of the
# page every second, and the hold ends before the exchange's limit, so a vorlan that waits for
# the fetch waits for the answer. Every request is logged with its number, and so is the end of
# a hold with the client still there, before the rest of the page goes out, so the test knows
# when a fetch is under way and whether vorlan waited for it.
hold=15
cat >"$dir/site.py" <<'EOF'
import http.server, itertools, socketserver, sys, threading, time
log, hold = sys.argv[1], int(sys.argv[2])
numbers, lock = itertools.count(1), threading.Lock()
def note(line):
    with lock, open(log, "a") as f:
        f.write(line + "\n")
class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        number = next(numbers)
        note("%s %d" % (self.path, number))
        slow = self.path.startswith("/slow")
        items = "".join('<li><a href="/a/%d">title %d</a></li>' % (i, i) for i in (1, 2, 3))
        body = ('<ul class="list">' + items + "</ul>").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body) + (hold if slow else 0)))
        self.end_headers()
        if slow:
            # A write to a client that is gone fails: the hold then ends without an answer.
            for _ in range(hold):
                time.sleep(1)
                self.wfile.write(b" ")
            note("answered %d" % number)
        self.wfile.write(body)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    def handle_error(self, *args):
        pass  # an answer after the hold finds vorlan gone
server = Server(("127.0.0.1", 0), Site)
print(server.server_address[1], flush=True)
server.serve_forever()
EOF
: >"$dir/requests.log"
python3 "$dir/site.py" "$dir/requests.log" "$hold" >"$dir/port" &
site_pid=$!
until [ -s "$dir/port" ]; do
  kill -0 "$site_pid" 2>/dev/null || { echo "the loopback site did not start"; exit 1; }
  sleep 0.05
done
site="http://127.0.0.1:$(cat "$dir/port")"

rule() {  # the statement that adds a rule: id, category, name, path on the site
  echo "insert into rule(id,class,code,name,url,ua,buquan,regular,before,after,tindex,uindex,
    oindex,isdo,type) values($1,$2,'0','$3','$site$4','Agent','http://site/a/[1]',
    '<li><a href=\"/a/(\\d+)\">(.*?)</a></li>','NULL','NULL',2,0,0,0,0);"
}
# In the second category, which starts folded. The runs that fetch from the slow rule add it
# to the first category, where it is the tree's second row.
sqlite3 "$dir/prog/vorlan.sdb" "$(rule 1 2 live /list)"
slow_rule=$(rule 2 1 slow /slow)

# The suite runs offscreen; this test wants the real X11 platform on the virtual display.
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export dir slow_rule hold
bash "$(dirname "$0")/../support/with_xvfb.sh" bash -c '
  set -u
  pid=
  fail() { echo "$*"; kill "$pid" 2>/dev/null; exit 1; }
  visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
  # Waits for a condition for up to $1 seconds.
  until_true() {
    local limit=$1; shift
    for _ in $(seq 1 $((limit * 20))); do "$@" && return 0; sleep 0.05; done
    return 1
  }
  running() { kill -0 "$pid" 2>/dev/null; }
  # An open menu is the one window of vorlan'\''s without a title of its own: it is named after
  # the program.
  menu_open() {
    xdotool search --onlyvisible --classname "^vorlan$" |
      xargs -rI{} xprop -id {} _NET_WM_NAME | grep -qx "_NET_WM_NAME(UTF8_STRING) = \"vorlan\""
  }
  start() {
    "$dir/prog/vorlan" & pid=$!
    until_true 30 visible "^沃兰新文章监控提醒$" || fail "the main window did not appear"
    win=$(xdotool search --onlyvisible --limit 1 --name "^沃兰新文章监控提醒$")
    sleep 1
    running || fail "vorlan ended by itself"
  }
  click() { xdotool mousemove --window "$win" "$1" "$2" click "${3:-1}"; }
  # The title bar'\''s buttons sit at the right edge of the 1000-pixel window.
  close_button() { click 978 26; }
  one_shot() { click 183 698; }
  # Ends before the slow site answers the request numbered $1 (if any) and before a hold has
  # passed since the last action; the largest resident size is kept in rss_kb. The hold is far
  # beyond any exit, however loaded the machine: only a process that waits for the site or
  # stays up misses it.
  answered() { [ -n "$1" ] && grep -qx "answered $1" "$dir/requests.log"; }
  ends_promptly() {
    local since=$SECONDS
    rss_kb=0
    while running; do
      answered "$1" && return 1
      [ $((SECONDS - since)) -lt "$hold" ] || return 1
      local r; r=$(awk "/^VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null || true)
      [ -n "$r" ] && [ "$r" -gt "$rss_kb" ] && rss_kb=$r
      sleep 0.05
    done
    # The answer is logged before it goes out, so a process that ended on reading it between
    # two looks is caught too.
    ! answered "$1"
  }
  # Sets request to the number of the slow site'\''s request.
  fetch_from_slow_site() {
    : >"$dir/requests.log"
    # The slow rule is the tree'\''s second row, below its category.
    xdotool mousemove --window "$win" 120 104 click --repeat 2 --delay 80 1
    until_true 10 grep -q "^/slow " "$dir/requests.log" || fail "the immediate fetch did not start"
    request=$(awk "/^\/slow / {print \$2; exit}" "$dir/requests.log")
    sleep 0.5
  }

  start
  one_shot
  until_true 30 visible "^最新文章列表" || fail "the popup did not appear"
  xdotool key alt+q
  until_true 10 eval "! visible ^沃兰新文章监控提醒$ && ! visible ^最新文章列表" ||
    fail "Alt+Q left the main window or the popup on screen"
  xdotool key alt+q
  until_true 10 visible "^沃兰新文章监控提醒$" || fail "Alt+Q did not bring the window back"
  # New articles again: the popup comes back, and the close button ends everything.
  sqlite3 "$dir/prog/vorlan.sdb" "delete from info"
  one_shot
  until_true 30 visible "^最新文章列表" || fail "the popup did not appear again"
  close_button
  ends_promptly "" || fail "closing with the popup on screen left the process running"
  wait "$pid" || true

  sqlite3 "$dir/prog/vorlan.sdb" "$slow_rule"
  for how in close exit term; do
    start
    fetch_from_slow_site
    if [ $how = close ]; then
      close_button
    elif [ $how = exit ]; then
      click 906 26  # the settings button opens the tray menu; its last item is 退出
      until_true 10 menu_open || fail "the tray menu did not open"
      xdotool key Up Return
    else
      kill -TERM "$pid"
    fi
    ends_promptly "$request" || fail "$how during a fetch left the process running until the site answered"
    [ "$rss_kb" -lt 400000 ] || fail "$how during a fetch grew to $rss_kb kB"
    wait "$pid" || true
    [ ! -e "$dir/prog/vorlan.sdb-wal" ] || fail "$how left the log beside vorlan.sdb"
  done
'
echo "vorlan came up, hid its popup with Alt+Q and ended promptly when closed, exited or terminated"
