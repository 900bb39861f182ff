#!/bin/sh
# The desktop play test: a fresh install played in a real window on a virtual display, every input through the
# window's events. Usage: run_play_test.sh BUSGAME PICTURES_DIR [PLAN [SCRIPT]]: PLAN as the game's --play-plan,
# SCRIPT a scenario script played first (to unlock a level, say).
set -eu
busgame=$1
pictures=$2
plan=${3:-}
script=${4:-}
set --
if [ -n "$plan" ]; then set -- "$@" --play-plan "$plan"; fi
if [ -n "$script" ]; then set -- "$@" --window-script "$script"; fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: the desktop play test needs a virtual display" >&2
  exit 1
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -rf "$pictures"
mkdir -p "$pictures"
# No sound card on a build machine: SDL's dummy driver still takes the mixed sound.
SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1280x720x24" "$busgame" --play-test "$pictures" --data-dir "$data" "$@"
