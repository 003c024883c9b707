#!/usr/bin/env bash
# Installs what Velmora needs, builds it and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF
exec "${VELMORA_BUILD_DIR:-$root/build}/Sources/Velmora/velmora" "$@"
