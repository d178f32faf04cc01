#!/usr/bin/env bash
# Configures (once) and builds everything into build/; the shipped folder is
# build/dist.  Quick when nothing changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANTH_BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "${CORVANTH_JOBS:-2}" "$@"
