#!/usr/bin/env bash
# Builds the benchmark suite and runs it on the full generated shop (made once
# into build-tests/bench-data/ and reused), headless; prints the Markdown tables.
# Arguments go to the suite: --runs N, --only lists,searches,writes,analyses,backup,start
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLHY_BUILD_TESTS=ON >/dev/null
cmake --build build-tests --target clhy_bench
QT_QPA_PLATFORM=offscreen build-tests/bin/clhy_bench --size full "$@"
