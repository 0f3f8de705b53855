#!/usr/bin/env bash
# Builds the benchmark suite and runs it on the full generated shop (made once
# into build-tests/bench-data/ and reused), headless; prints the Markdown tables.
# Arguments go to the suite: --runs N,
# --only lists,sorts,columns,searches,writes,growth,analyses,backup,start,calls,reports,namesearch
# (reports: every report, analysis, printout and export in its window; namesearch:
# 包含 on 会员姓名 in the main window; both kept to two cores as a shop's
# counter PC has them), or memory
# (thousands of saves and the memory they leave; only when named, best with
# --size small), --size tenfold (every section named on the shop of
# --tenfold: --size tenfold --only columns times every column of the member
# list at 1,000,000 members)
# --server: the lists, the quick searches, the consumption saves, the
# operations that must not grow with the shop and several counters saving at once
# instead, with the start and login of a counter whose settings point at the
# server (start), on a copy of the shop on a throwaway PostgreSQL server, started here
# (scripts/test-postgres.sh) and stopped again however the run ends.
# --tenfold: those operations measured on a shop ten times as large as well
# (3,000,000 consumptions, 3.8 GB; generated once, about five minutes; on a
# server its copy takes about nine minutes each run). Never in CI.
# --durable (with --server): the server with its durable defaults, waiting
# for the disk at each commit as a shop's server does.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLHY_BUILD_TESTS=ON >/dev/null
cmake --build build-tests --target clhy_bench
args=()
server=no
durable=
for a in "$@"; do
  if [ "$a" = --server ]; then server=yes; elif [ "$a" = --durable ]; then durable=durable; else args+=("$a"); fi
done
if [ "$server" = yes ]; then
  started=$(bash scripts/test-postgres.sh start $durable)
  pg_folder=${started%% *}
  trap 'bash scripts/test-postgres.sh stop "$pg_folder"' EXIT
  args+=(--server "${started#* }")
fi
QT_QPA_PLATFORM=offscreen build-tests/bin/clhy_bench --size full "${args[@]}"
