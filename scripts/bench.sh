#!/usr/bin/env bash
# Builds the benchmark suite and runs it on the full generated shop (made once
# into build/bench-data/ and reused), headless; prints the Markdown tables.
# Arguments go to the suite: --runs N, --only lists,searches,writes,analyses,backup,start
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target clhy_bench
QT_QPA_PLATFORM=offscreen build/bin/clhy_bench --size full "$@"
