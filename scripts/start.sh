#!/usr/bin/env bash
# Installs what the program needs, builds it (no tests) into build/ and starts
# it. On first start the program creates its embedded database in its data
# folder: $CLCRM_HOME, or ~/.local/share/澄岚会员管理系统/澄岚会员管理系统/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLHY_BUILD_TESTS=OFF >/dev/null
cmake --build build
exec ./build/bin/Cl_HY
