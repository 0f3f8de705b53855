#!/usr/bin/env bash
# Installs the Debian packages that Cl_HY needs.
#
#   install-deps.sh           what building and running the program needs
#   install-deps.sh --tests   that, and what only the tests need (a PostgreSQL
#                             server, an X server for screenshots, PDF tools)
#
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  libqt6sql6-psql postgresql-client libpq-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-multimedia-dev qt6-serialport-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-translations-l10n
  gsoap libgsoap-dev
  mdbtools-dev libglib2.0-dev
  libxlsxwriter-dev libsqlite3-dev
  libsodium-dev
  libphonenumber-dev
  fonts-wqy-microhei fonts-liberation2
)
test_packages=(
  postgresql
  xvfb xauth poppler-utils unzip
)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
