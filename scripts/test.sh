#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# A throwaway PostgreSQL server for the tests that also run against a server
# (ctest alone skips those rows), stopped again however the tests end.
started=$(bash scripts/test-postgres.sh start)
pg_folder=${started%% *}
trap 'bash scripts/test-postgres.sh stop "$pg_folder"' EXIT
export CLHY_TEST_POSTGRES=${started#* }
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/fuzz-gateway.sh
