#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Quick when everything is present already; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  fonts-wqy-microhei qt6-translations-l10n
  libsqlite3-dev sqlite3
  libboost-regex-dev
  libcurl4-openssl-dev ca-certificates
  libssl-dev
  libqrencode-dev
  libsecret-1-dev
  libx11-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libmpg123-dev
  dbus-daemon gnome-keyring
  xvfb xauth x11-utils xdotool
  python3
  python3-jieba python3-fake-factory python3-chardet uchardet
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
