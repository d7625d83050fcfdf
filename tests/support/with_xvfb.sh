#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: with_xvfb.sh COMMAND [ARGS...].
# The server picks a free display number itself and tells it through -displayfd, so two suites
# on one machine (two clones, a plain and a sanitizer build) never pick the same display, as
# they can when the number is chosen first and the server started after. The server is
# stopped when the command ends; the command's status is this script's.
set -euo pipefail
screen="${XVFB_SCREEN:-1280x1024x24}"
tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$tmp/display" >"$tmp/log" 2>&1 &
server=$!
# The number arrives once the server accepts connections. A loaded machine can take seconds;
# a minute of the clock only runs out on a server that hangs.
since=$SECONDS
while [ $((SECONDS - since)) -lt 60 ]; do
  grep -q '^[0-9]' "$tmp/display" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q '^[0-9]' "$tmp/display" 2>/dev/null; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
DISPLAY=":$(head -1 "$tmp/display")"
export DISPLAY
rc=0
"$@" || rc=$?
if ! kill -0 "$server" 2>/dev/null; then
  echo "Xvfb on $DISPLAY ended before the command did:" >&2
  cat "$tmp/log" >&2
fi
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
server=
exit "$rc"
