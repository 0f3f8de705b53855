#!/usr/bin/env bash
# Installs what is needed, builds everything (the program, the tests and the
# benchmark suite) into build-tests/ and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
CLHY_NEXT_COMMAND="bash scripts/test.sh" bash scripts/install-deps.sh --tests
echo "==> Configuring the build in build-tests/ (CMake)."
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLHY_BUILD_TESTS=ON --log-level=WARNING
echo "==> Building the program, the tests and the benchmark suite into build-tests/."
cmake --build build-tests
# A throwaway PostgreSQL server for the tests that also run against a server
# (ctest alone skips those rows), stopped again however the tests end.
echo "==> Starting a throwaway PostgreSQL server for the tests."
started=$(bash scripts/test-postgres.sh start)
pg_folder=${started%% *}
trap 'bash scripts/test-postgres.sh stop "$pg_folder"' EXIT
export CLHY_TEST_POSTGRES=${started#* }
echo "==> Running every test headless."
QT_QPA_PLATFORM=offscreen ctest --test-dir build-tests --output-on-failure -j"$(nproc)"
echo "==> Fuzzing the gateway library's answer reader."
bash scripts/fuzz-gateway.sh
