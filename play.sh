#!/usr/bin/env bash
# Builds and plays the game: the desktop game where a display exists, otherwise the headless demo, which prints
# what a player would see (the game itself tells a display from none). Arguments go to the game (--help lists
# them). BUSGAME_PRESET picks another CMake preset's build (default: default), BUSGAME_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"
preset="${BUSGAME_PRESET:-default}"
bash scripts/deps.sh
cmake --preset "$preset" >/dev/null
# The game's target brings everything it plays with: the window module and the scenery packs.
cmake --build --preset "$preset" -j "${BUSGAME_JOBS:-$(nproc)}" --target busgame
exec "./build/$preset/app/busgame" "$@"
