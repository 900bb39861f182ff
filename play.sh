#!/usr/bin/env bash
# Builds and plays the game: the desktop game where a display exists,
# otherwise the headless demo, which prints what a player would see.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target busgame
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/default/app/busgame "$@"
else
  exec ./build/default/app/busgame --headless "$@"
fi
