#!/usr/bin/env bash
# ./play.sh as a player runs it on a machine without a display: it builds what the game needs (nothing, when the
# build is up to date), and the game plays the headless demo, tells it and ends.
# Usage: run_no_display.sh SOURCE_DIR PRESET
set -uo pipefail
# The saved game the window would have used is the test's own, so that a game being played here does not hold it.
saves=$(mktemp -d "${TMPDIR:-/tmp}/busgame-nodisplay-XXXXXX")
trap 'rm -rf "$saves"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME="$saves" BUSGAME_PRESET="$2" \
      timeout 600 "$1/play.sh" 2>&1)
code=$?
fail() { echo "$out"; echo "no-display test: $*"; exit 1; }
[ $code -eq 0 ] || fail "./play.sh exited with $code"
grep -q "playing the headless demo" <<<"$out" || fail "the game did not say it plays the headless demo"
grep -q "busgame demo: a first start" <<<"$out" || fail "the demo did not narrate"
grep -q "city level 3 is now playable" <<<"$out" || fail "the demo did not play to its end"
grep -q "Asset Bundle not loaded" <<<"$out" && fail "the scenery packs were not there"
echo "no-display test: ./play.sh played the headless demo to its end"
