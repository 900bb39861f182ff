#!/usr/bin/env bash
# The browser build: WebAssembly with WebGL 2, built with Debian's Emscripten.
#   scripts/web.sh          builds the libraries (once, from Debian's source packages) and the game
#   scripts/web.sh serve    builds, then serves the game on http://127.0.0.1:8080/ (PORT=... for another port)
#   scripts/web.sh deps     only the libraries
#   scripts/web.sh test     builds, then plays city level 0 by touches in headless Chromium (the web play test)
# Debian's Emscripten has a read-only cache without its ports (SDL2 and the rest), so every C and C++ library the
# game uses is built here from the Debian source package of this release, pinned by version, into a cache folder
# (BUSGAME_WEB_CACHE, default ~/.cache/busgame-web) that later runs reuse.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CACHE=${BUSGAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busgame-web}
PREFIX=$CACHE/prefix
JOBS=${JOBS:-6}
LOGS=$CACHE/logs
# Emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere does not look in.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Source package, version: the versions of Debian 12 that the desktop build links.
SOURCES=(
  "libsdl2 2.26.5+dfsg-1"
  "bullet 3.24+dfsg-2"
  "recastnavigation 1.5.1+git20210215.e75adf8-1"
  "sqlite3 3.40.1-2+deb12u2"
  "imgui 1.86+ds-1"
)
# Every library is built for threads: the game's store, its scene reads and its navigation builder run threads of
# their own, as on the desktop (the page is served cross-origin isolated for the shared memory they need).
CFLAGS_WEB="-O2 -pthread"

packages() {
  local need=()
  for p in emscripten chromium chromium-driver python3-selenium dpkg-dev tcl brotli; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run this once, then try again:"
    echo "  sudo apt-get install -y ${need[*]}"
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
}

# apt-get source needs a deb-src entry for the suite the machine runs.
deb_src() {
  if apt-get source --print-uris -qq "sqlite3=3.40.1-2+deb12u2" >/dev/null 2>&1; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt-get source needs a deb-src entry; as root: scripts/web.sh deps"
    exit 1
  fi
  . /etc/os-release
  cat > /etc/apt/sources.list.d/busgame-src.sources <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -qq
}

fetch() {  # fetch NAME VERSION -> $CACHE/src/NAME (unpacked, patched as Debian ships it)
  local name=$1 version=$2 dir=$CACHE/src/$1
  [ -f "$dir/.busgame-$version" ] && return 0
  rm -rf "$dir" "$CACHE/dl/$name"
  mkdir -p "$CACHE/dl/$name"
  (cd "$CACHE/dl/$name" && apt-get source -qq "$name=$version" >/dev/null)
  local unpacked
  unpacked=$(find "$CACHE/dl/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  mkdir -p "$CACHE/src"
  mv "$unpacked" "$dir"
  rm -rf "$CACHE/dl/$name"
  touch "$dir/.busgame-$version"
}

build_cmake() {  # build_cmake NAME STAMP cmake-args... (its output in $LOGS/NAME.log)
  local name=$1 stamp=$2; shift 2
  [ -f "$PREFIX/.built-$name-$stamp" ] && return 0
  echo "web: building $name (log: $LOGS/$name.log)"
  {
    emcmake cmake -S "$CACHE/src/$name" -B "$CACHE/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB" "$@" &&
      cmake --build "$CACHE/build/$name" -j "$JOBS" && cmake --install "$CACHE/build/$name"
  } > "$LOGS/$name.log" 2>&1 || { echo "web: $name did not build; the end of its log:"; tail -30 "$LOGS/$name.log"; return 1; }
  touch "$PREFIX/.built-$name-$stamp"
}

build_sqlite() {
  [ -f "$PREFIX/.built-sqlite3-3.40.1" ] && return 0
  echo "web: building sqlite3 (log: $LOGS/sqlite3.log)"
  # The source tree makes its one-file form with tclsh; that file is compiled with the options the game needs.
  {
    rm -rf "$CACHE/build/sqlite3" && mkdir -p "$CACHE/build/sqlite3" "$PREFIX/lib" &&
      (cd "$CACHE/build/sqlite3" && "$CACHE/src/sqlite3/configure" --disable-tcl && make sqlite3.c) &&
      emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA \
        -c "$CACHE/build/sqlite3/sqlite3.c" -o "$CACHE/build/sqlite3/sqlite3.o" &&
      emar rcs "$PREFIX/lib/libsqlite3.a" "$CACHE/build/sqlite3/sqlite3.o" &&
      cp "$CACHE/build/sqlite3/sqlite3.h" "$PREFIX/include/"
  } > "$LOGS/sqlite3.log" 2>&1 || { echo "web: sqlite3 did not build; the end of its log:"; tail -30 "$LOGS/sqlite3.log"; return 1; }
  touch "$PREFIX/.built-sqlite3-3.40.1"
}

deps() {
  packages
  deb_src
  mkdir -p "$PREFIX/include"
  for entry in "${SOURCES[@]}"; do
    # shellcheck disable=SC2086
    set -- $entry
    echo "web: source of $1 $2"
    fetch "$1" "$2"
  done
  mkdir -p "$LOGS"
  # The four builds run side by side (most of their time is the configure checks, one compiler start each).
  build_cmake libsdl2 2.26.5 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON &
  local sdl=$!
  build_cmake bullet 3.24 -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_DOUBLE_PRECISION=OFF &
  local bullet=$!
  build_cmake recastnavigation 1.5.1 -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF &
  local recast=$!
  build_sqlite &
  local sqlite=$!
  local failed=0
  for job in $sdl $bullet $recast $sqlite; do wait "$job" || failed=1; done
  [ $failed -eq 0 ] || exit 1
  # Dear ImGui is compiled with the game (its sources and its SDL2 and OpenGL backends); the header-only
  # libraries come from their Debian packages, linked in so that nothing else of /usr/include is seen.
  ln -sfn /usr/include/glm "$PREFIX/include/glm"
  ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"
  ln -sfn /usr/include/espeak-ng "$PREFIX/include/espeak-ng"
  echo "web: libraries ready in $PREFIX"
}

build() {
  deps
  # The packed environments come from the desktop build's packer.
  bash scripts/deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target env_packs
  BUSGAME_WEB_PREFIX=$PREFIX BUSGAME_IMGUI_SOURCE=$CACHE/src/imgui cmake --preset web >/dev/null
  cmake --build --preset web -j "$JOBS"
}

# The web play test: headless Chromium as a phone, touches only; pictures and figures in the folder given.
play_test() {
  # CI's second pass of the suite (as a user who is not root) leaves the browser out: the first one played it.
  if [ -n "${BUSGAME_SKIP_WEB:-}" ]; then echo "web: the web play test is skipped (BUSGAME_SKIP_WEB)"; exit 77; fi
  build
  /usr/bin/python3 "$ROOT/tests/web/play_test.py" --site "$ROOT/build/web/app/web/site" --out "${1:-$ROOT/build/web/play_test}"
}

serve() {
  build
  exec python3 "$ROOT/scripts/web_serve.py" --dir "$ROOT/build/web/app/web/site" --port "${PORT:-8080}"
}

case "${1:-build}" in
  packages) packages ;;
  deps) deps ;;
  build) build ;;
  serve) serve ;;
  test) play_test "${2:-}" ;;
  *) echo "usage: scripts/web.sh [build|serve|deps|test [PICTURES_DIR]]"; exit 2 ;;
esac
