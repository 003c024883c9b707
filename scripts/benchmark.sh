#!/usr/bin/env bash
# Builds and runs every benchmark program (they are built with the tests but never run by them). A
# program that fails does not stop the others: each one runs to its end, and the script then names the
# ones that failed and exits with status 1 if there were any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DVELMORA_BUILD_BENCHMARKS=ON
failed=()
ran=0
for program in "${VELMORA_BUILD_DIR:-$root/build}"/Benchmarks/*Benchmark; do
  [ -x "$program" ] || continue
  ran=$((ran + 1))
  echo "== $(basename "$program")"
  status=0
  "$program" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $(basename "$program") failed with status $status" >&2
    failed+=("$(basename "$program") (status $status)")
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "No benchmark program was built." >&2
  exit 1
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "${#failed[@]} of $ran benchmark programs failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All $ran benchmark programs ran to their end."
