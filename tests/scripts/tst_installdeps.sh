#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins on PATH: `id` says who runs it,
# `dpkg-query` which packages are missing, `sudo` (or none) whether root
# rights can be had, and `apt-get` records what it was asked. Nothing is
# installed. The stand-ins alone are on PATH, so a row without sudo has none
# whatever this machine has.
#
#   tst_installdeps.sh <path of install-deps.sh>
set -uo pipefail

script=${1:?usage: $0 <path of install-deps.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# stub <name> <body>: a stand-in command that logs its arguments, then runs body.
stub() {
  printf '#!/bin/bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$work/calls" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# row <name> <uid> <sudo: none|lets|refuses> <missing packages> <option>
#     <exit expected> <calls expected, one per line> <words the output must hold>...
row() {
  local name=$1 uid=$2 sudo=$3 missing=$4 option=$5 exit_expected=$6 calls_expected=$7
  shift 7
  rm -rf "$work/bin" "$work/calls" "$work/out"
  mkdir -p "$work/bin"
  : >"$work/calls"
  stub id 'echo '"$uid"
  # Installed unless named in the row's missing packages.
  stub dpkg-query 'for p in '"$missing"'; do [ "${!#}" = "$p" ] && exit 1; done; echo -n "install ok installed"'
  stub apt-get 'echo "Setting up (stand-in)"'
  case $sudo in
    lets) stub sudo '[ "$1" = -v ] && exit 0; while [[ $1 == *=* ]]; do export "$1"; shift; done; exec "$@"' ;;
    refuses) stub sudo 'echo "Sorry, user shop may not run sudo." >&2; exit 1' ;;
  esac

  (cd "$work" && PATH="$work/bin" CLHY_NEXT_COMMAND="bash scripts/start.sh" \
    "$BASH" "$script" $option >"$work/out" 2>&1)
  local got_exit=$? problems=()
  # dpkg-query's own calls say nothing of the row.
  local got_calls
  got_calls=$(grep -v '^dpkg-query \|^id ' "$work/calls")
  [ "$got_exit" = "$exit_expected" ] || problems+=("exit $got_exit, expected $exit_expected")
  [ "$got_calls" = "$calls_expected" ] ||
    problems+=("calls:"$'\n'"$got_calls"$'\n'"expected:"$'\n'"$calls_expected")
  for words in "$@"; do
    grep -qF -- "$words" "$work/out" || problems+=("the output lacks: $words")
  done
  if [ ${#problems[@]} -eq 0 ]; then
    echo "PASS   $name"
  else
    failures=$((failures + 1))
    echo "FAIL!  $name"
    printf '  %s\n' "${problems[@]}"
    echo "  output:"
    sed 's/^/    /' "$work/out"
  fi
}

# Every apt-get waits for the package lock another apt may hold.
wait='-o DPkg::Lock::Timeout=900'
apt_calls="apt-get $wait update"$'\n'"apt-get $wait install -y --no-install-recommends cmake libsodium-dev"
sudo_apt_calls="sudo -v"$'\n'"sudo DEBIAN_FRONTEND=noninteractive apt-get $wait update"$'\n'"apt-get $wait update"$'\n'
sudo_apt_calls+="sudo DEBIAN_FRONTEND=noninteractive apt-get $wait install -y --no-install-recommends cmake libsodium-dev"$'\n'
sudo_apt_calls+="apt-get $wait install -y --no-install-recommends cmake libsodium-dev"
su_line="su -c 'bash $script'"

row "root installs with apt-get itself" 0 none "cmake libsodium-dev" "" 0 "$apt_calls" \
  "Installing 2 missing Debian packages" "waits for it, up to 15 minutes"
row "root, nothing missing: apt-get is not called" 0 none "" "" 0 "" "Every Debian package needed is installed"
row "not root, sudo lets: apt-get through sudo" 1000 lets "cmake libsodium-dev" "" 0 "$sudo_apt_calls" \
  "Asking sudo for root rights" "Installing 2 missing Debian packages"
row "not root, sudo refuses: what to run as root" 1000 refuses "cmake libsodium-dev" "" 1 "sudo -v" \
  "sudo does not let it install packages" "Missing Debian packages: cmake libsodium-dev" "$su_line" \
  "bash scripts/start.sh"
row "not root, no sudo: what to run as root" 1000 none "cmake libsodium-dev" "" 1 "" \
  "sudo is not installed" "Missing Debian packages: cmake libsodium-dev" "$su_line" "bash scripts/start.sh"
row "not root, no sudo, the tests' packages: the same option as root" 1000 none "xvfb" "--tests" 1 "" \
  "Missing Debian packages: xvfb" "su -c 'bash $script --tests'"
row "not root, no sudo, nothing missing: nothing to ask" 1000 none "" "" 0 "" \
  "Every Debian package needed is installed"
row "an unknown option" 1000 none "" "--fast" 2 "" "usage:"

if [ "$failures" -ne 0 ]; then
  echo "$failures row(s) failed"
  exit 1
fi
echo "every row passed"
