#!/usr/bin/env bash
# Installs the Debian packages that Cl_HY needs.
#
#   install-deps.sh           what building and running the program needs
#   install-deps.sh --tests   that, and what only the tests need (a PostgreSQL
#                             server with its contributed extensions, pg_trgm
#                             among them, an X server for screenshots, PDF tools,
#                             network namespaces for a dead network path, the
#                             sqlite3 shell that checks a shop file)
#
# Safe to run again: it only calls apt-get when something is missing.
# Installing needs root: as root it calls apt-get itself, otherwise through
# sudo; without a sudo it may use, it says what to run as root and stops.
# CLHY_NEXT_COMMAND names the command to run again afterwards (start.sh and
# test.sh set it to themselves).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  postgresql-client libpq-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-multimedia-dev qt6-serialport-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-translations-l10n
  gsoap libgsoap-dev
  mdbtools-dev libglib2.0-dev
  libxlsxwriter-dev libsqlite3-dev
  libsodium-dev
  libicu-dev
  libphonenumber-dev
  fonts-wqy-microhei fonts-liberation2
)
test_packages=(
  postgresql postgresql-contrib
  xvfb xauth poppler-utils unzip
  iproute2
  sqlite3
)

option=${1:-}
case "$option" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == *"install ok installed"* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "==> Every Debian package needed is installed."
  exit 0
fi

# What to run as root instead, said plainly; `why` says what stopped us.
refuse() {
  local why=$1 again=${CLHY_NEXT_COMMAND:-bash scripts/start.sh}
  {
    echo
    echo "Missing Debian packages: ${missing[*]}"
    echo
    echo "Installing them needs root. $why"
    echo "Install them as root (su asks for root's password), then run the command"
    echo "again as this account:"
    echo
    echo "    cd $(printf '%q' "$PWD")"
    echo "    su -c 'bash $(printf '%q' "$script")${option:+ $option}'"
    echo "    $again"
    echo
  } >&2
  exit 1
}

script=${BASH_SOURCE[0]}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    refuse "This account is not root, and sudo is not installed."
  fi
  echo "==> Asking sudo for root rights to install packages (it may ask for your password)."
  if ! sudo -v; then
    refuse "This account is not root, and sudo does not let it install packages."
  fi
  # sudo clears the environment: the setting goes along on its command line.
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi

export DEBIAN_FRONTEND=noninteractive
# On a fresh machine the automatic updates may hold the package lock for a
# while after boot: apt waits for it rather than failing at once.
lock_wait=(-o DPkg::Lock::Timeout=900)
echo "==> Reading the package lists (apt-get update). While another apt or dpkg holds the"
echo "    package lock (automatic updates after boot), this waits for it, up to 15 minutes."
"${as_root[@]}" apt-get "${lock_wait[@]}" update
echo "==> Installing ${#missing[@]} missing Debian packages and what they need; on a fresh"
echo "    machine this downloads and unpacks up to 1.5 GB and takes several minutes:"
echo "    ${missing[*]}"
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y --no-install-recommends "${missing[@]}"
echo "==> The packages are installed."
