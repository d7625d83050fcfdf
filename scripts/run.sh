#!/usr/bin/env bash
# Installs what is missing, builds vorlan and starts it with its vorlan.sdb beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vorlan

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "vorlan is a desktop program and there is no display here (DISPLAY is not set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec build/monitor/vorlan "$@"
