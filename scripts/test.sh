#!/usr/bin/env bash
# Installs what Velmora needs, builds it with its tests and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_BENCHMARKS=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The tests of work with another program (files dragged onto its window) need a real X display: a virtual
# X server of their own, which ends with this script. The other tests stay offscreen.
if [ -z "${VELMORA_TEST_DISPLAY:-}" ]; then
  display_number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_number" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; rm -f "$display_number"' EXIT
  # Xvfb writes the number of its display once it takes connections.
  until [ -s "$display_number" ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "The virtual X server did not start" >&2; exit 1; }
    sleep 0.1
  done
  export VELMORA_TEST_DISPLAY=":$(head -n 1 "$display_number")"
fi

ctest --test-dir "${VELMORA_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)" "$@"
