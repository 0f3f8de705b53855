#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on a Unix socket in a temporary
# folder, never on the network unless asked.
#
#   test-postgres.sh start        starts one; prints "<folder> <address>"
#   test-postgres.sh start HOST   the same, also listening on TCP at the
#                                 address HOST (port 5432), where the
#                                 superuser logs in from HOST's own network
#                                 (the dead-network test's cable)
#   test-postgres.sh start durable  the same with the server's durable defaults
#                                 (it waits for the disk at each commit, as a
#                                 shop's server does), for the benchmark's saves
#   test-postgres.sh stop FOLDER  stops it and removes its folder
#
# The server runs as an unprivileged user: the caller itself, or, when the
# caller is root (initdb refuses root), the user "postgres" that Debian's
# package creates. The superuser role "postgres" logs in over the socket
# without a password; every other role needs its password.
set -euo pipefail

bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  done
  d=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
  [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  return 1
}

# Runs a command as the server's user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

case "${1:-}" in
start)
  bin=$(bindir) || { echo "test-postgres: initdb not found" >&2; exit 1; }
  # The index of the members' names' substrings is made of pg_trgm, which the
  # server's contributed extensions bring (scripts/install-deps.sh --tests).
  share=$("$bin/pg_config" --sharedir 2>/dev/null || echo "/usr/share/postgresql/$(basename "$(dirname "$bin")")")
  [ -f "$share/extension/pg_trgm.control" ] || { echo "test-postgres: the extension pg_trgm is not installed (postgresql-contrib)" >&2; exit 1; }
  owner=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    owner=postgres
    id "$owner" >/dev/null 2>&1 || { echo "test-postgres: no user $owner to run the server" >&2; exit 1; }
  fi
  listen=""
  durable=""
  [ "${2:-}" = durable ] && durable=1 || listen=${2:-}
  folder=$(mktemp -d "${TMPDIR:-/tmp}/clhy-pg.XXXXXX")
  chmod 700 "$folder"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$folder"
  if ! as_owner "$bin/initdb" -D "$folder/data" -U postgres -E UTF8 --locale=C.UTF-8 --no-sync \
        --auth-local=trust --auth-host=reject >"$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    rm -rf "$folder"
    exit 1
  fi
  # The superuser without a password; every other role with its own.
  cat >"$folder/pg_hba.conf" <<'EOF'
local all postgres trust
local all all scram-sha-256
EOF
  [ -z "$listen" ] || echo "host all postgres samenet trust" >>"$folder/pg_hba.conf"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$folder/pg_hba.conf"
  as_owner cp "$folder/pg_hba.conf" "$folder/data/pg_hba.conf"
  # Nothing here needs to survive a crash: no waiting for the disk, unless asked.
  disk="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  [ -n "$durable" ] && disk=""
  if ! as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
        -o "-k $folder -c listen_addresses=$listen -p 5432 $disk -c max_connections=300" \
        start >/dev/null; then
    cat "$folder/server.log" >&2 || true
    rm -rf "$folder"
    exit 1
  fi
  host=$(printf '%s' "$folder" | sed 's|/|%2F|g')
  echo "$folder postgresql://postgres@$host:5432/postgres"
  ;;
stop)
  folder=${2:?folder}
  [ -d "$folder/data" ] || exit 0
  bin=$(bindir) || exit 0
  owner=$(stat -c %U "$folder/data")
  as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 start | stop FOLDER" >&2
  exit 2
  ;;
esac
