#!/usr/bin/env bash
# Installs what Velmora needs, builds it with its tests and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_BENCHMARKS=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "${VELMORA_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)" "$@"
