#!/usr/bin/env bash
# Builds and runs every benchmark program (they are built with the tests but never run by them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_BENCHMARKS=ON
for program in "${VELMORA_BUILD_DIR:-$root/build}"/Benchmarks/*Benchmark; do
  [ -x "$program" ] && "$program" "$@"
done
