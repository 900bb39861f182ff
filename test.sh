#!/usr/bin/env bash
# Builds the game and runs every test (unit tests and scenario scripts).
# Usage: ./test.sh [preset]    (preset: default, asan or tsan; BUSGAME_JOBS=N for fewer parallel jobs)
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-default}"
bash scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${BUSGAME_JOBS:-$(nproc)}"
ctest --preset "$preset" -j "${BUSGAME_JOBS:-$(nproc)}"
