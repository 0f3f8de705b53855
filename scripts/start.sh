#!/usr/bin/env bash
# Installs what is needed, builds Cl_HY and starts it. On first start the program
# creates its embedded database in its data folder (README: "Where the data lives").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec ./build/bin/Cl_HY
