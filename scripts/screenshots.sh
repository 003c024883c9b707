#!/usr/bin/env bash
# Builds Velmora with its tests and renders the pictures of the views, offscreen, into a folder
# (the first argument, else build/pictures). Further arguments pick pictures by part of their names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
folder=${1:-$build/pictures}
[ $# -gt 0 ] && shift
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/Tests/Pictures/VelmoraPictures" "$folder" "$@"
