#!/usr/bin/env bash
# Installs the game from a build folder into a temporary prefix, moves the prefix elsewhere, and plays the headless
# demo from there: the installed program must find its window module, content and scenery packs from where it
# stands, not from the source or build tree. Usage: run_install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/busgame-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*"; exit 1; }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
mv "$work/first" "$work/moved"
prefix="$work/moved"
id=org.busgame.BusGame
for f in bin/busgame lib/busgame/busgame-desktop.so share/busgame/content/build.json \
         share/busgame/content/demo/first_game.txt share/busgame/AssetBundles/cityenvload \
         share/busgame/AssetBundles/offroadenvload share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/doc/busgame/LICENSE; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/busgame" ] || fail "bin/busgame is not executable"
# Each icon is a PNG picture of the size its folder says.
for size in 16 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  python3 - "$icon" "$size" <<'PY' || fail "$icon is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
w, h = struct.unpack(">II", data[16:24])
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and w == h == int(sys.argv[2]) else 1)
PY
done
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "^Exec=busgame" "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not start busgame"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli refuses the metainfo"

# The folders the moved program reports are its own.
help=$(env -u BUSGAME_CONTENT -u BUSGAME_DATA "$prefix/bin/busgame" --help)
grep -q "now $prefix/share/busgame/content" <<<"$help" || { echo "$help"; fail "the content folder is not the installed one"; }
grep -q "now $prefix/share/busgame$" <<<"$help" || { echo "$help"; fail "the data folder is not the installed one"; }

# The headless demo from the moved prefix, without a display; the scenery packs load from share/busgame/.
out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u BUSGAME_CONTENT -u BUSGAME_DATA HOME="$work/home" \
      timeout 300 "$prefix/bin/busgame" 2>&1) || { echo "$out"; fail "the installed game's demo failed"; }
grep -q "playing the headless demo" <<<"$out" || { echo "$out"; fail "no demo without a display"; }
grep -q "busgame demo" <<<"$out" || { echo "$out"; fail "the demo did not narrate"; }
grep -q "city level 3 is now playable" <<<"$out" || { echo "$out"; fail "the demo did not play to its end"; }
if grep -q "Asset Bundle not loaded" <<<"$out"; then echo "$out"; fail "the installed packs were not found"; fi
echo "install test: installed, moved to $prefix, and the demo played to its end from there"
