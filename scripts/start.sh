#!/usr/bin/env bash
# Installs what the program needs, builds it (no tests) into build/ and starts
# it. On first start the program creates its embedded database in its data
# folder: $CLCRM_HOME, or ~/.local/share/澄岚会员管理系统/澄岚会员管理系统/.
#
# Run again, it finds the packages installed and rebuilds only what changed
# (nothing, the next morning), so it starts within seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
CLHY_NEXT_COMMAND="bash scripts/start.sh" bash scripts/install-deps.sh
echo "==> Configuring the build in build/ (CMake)."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLHY_BUILD_TESTS=OFF --log-level=WARNING
echo "==> Building the program into build/bin/ (the first build takes several minutes;"
echo "    later ones only rebuild what changed)."
cmake --build build
echo "==> Starting build/bin/Cl_HY."
exec ./build/bin/Cl_HY
