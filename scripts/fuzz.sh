#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (ASan and UBSan on) and runs each for a time box, seeded with the
# game's own scene files, scenario scripts and a store. An input that crashes a target is saved under
# tests/fuzz/regressions/<target>/ (the ordinary tests replay it from then on) and the script fails.
# Usage: scripts/fuzz.sh [SECONDS per target, default 45]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
bash scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/tests
work=build/fuzz/corpus
mkdir -p "$work"

# A store file to start the store's target from.
seed_store="$work/seed-store"
rm -rf "$seed_store" && mkdir -p "$seed_store"
if command -v sqlite3 >/dev/null; then
  sqlite3 "$seed_store/prefs.sqlite3" "PRAGMA journal_mode=DELETE; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type = 'int' OR type = 'float' OR type = 'string' OR type = 'floats'), value) WITHOUT ROWID; INSERT INTO prefs VALUES ('cash', 'int', 500), ('DriverName', 'string', 'Ana'), ('volume', 'float', 0.5);" >/dev/null
fi

status=0
run() {
  local target=$1; shift
  local corpus="$work/$target" found="tests/fuzz/regressions/$target"
  mkdir -p "$corpus" "$found"
  echo "== fuzz_$target for ${seconds}s"
  if ! "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$found/" "$corpus" "$@"; then
    echo "fuzz_$target found a failing input; it is saved under $found/"
    status=1
  fi
}
run scene_file content/scenes tests/data/frontend/scenes
run script tests/scenarios content/demo
run store_file "$seed_store"
exit $status
