#!/usr/bin/env bash
# Installs what is missing, builds, starts the local game server on loopback
# and then the game; the server stops when the game closes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANTH_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -x "$build/bin/corvanth-devserver" ] && [ -z "${CORVANTH_SERVER:-}" ]; then
  mkdir -p "$HOME/.local/share/corvanth-devserver"
  "$build/bin/corvanth-devserver" --data "$HOME/.local/share/corvanth-devserver" \
    --publish "$build/publish" &
  server_pid=$!
fi
"$build/dist/Corvanth" "$@"
