#!/usr/bin/env bash
# The web build: the game client as a page in build/web (index.html with its
# script, WebAssembly and packed resources), for any static server or the
# room server's HTTP port. Uses Debian's Emscripten, offline.
#   scripts/build-web.sh [--sdl2-only] [JOBS]
# --sdl2-only builds (or finds built) only the SDL2 the page links, so that a
# caller can have it made ahead, beside other work.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
sdl2_only=0
if [ "${1:-}" = --sdl2-only ]; then
  sdl2_only=1
  shift
fi
jobs="${1:-$(nproc)}"

for tool in emcmake emcc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "build-web: $tool not found (run scripts/install-deps.sh)" >&2
    exit 1
  fi
done
# Debian's Emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# SDL2 for the web is built once per machine and kept in the user's cache
# (ZIBBLE_WEB_CACHE overrides where); it is rebuilt when SDL2 or Emscripten
# change.
cache="${ZIBBLE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zibble-room}"
if ! mkdir -p "$cache" 2>/dev/null; then cache="$here/build/web-deps"; fi
sdl2="$cache/web-sdl2"
JOBS="$jobs" scripts/web-sdl2.sh "$sdl2"
[ "$sdl2_only" = 0 ] || exit 0

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The images the game paints at build time come from a native build of their
# generators (only they and the rules they draw with are compiled).
cmake -S . -B build/web-tools -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DZIBBLE_WERROR="${WERROR:-ON}" -DZIBBLE_TESTS=OFF -DZIBBLE_BENCH=OFF >/dev/null
cmake --build build/web-tools -j "$jobs" --target zibble_painted_assets
emcmake cmake -S . -B build/web-cmake -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DZIBBLE_WERROR="${WERROR:-ON}" \
  -DZIBBLE_WEB_SDL2="$sdl2" \
  -DZIBBLE_WEB_PAGE_DIR="$here/build/web" >/dev/null
cmake --build build/web-cmake -j "$jobs" --target zibble

# The licences of what the page ships besides the game's own work.
mkdir -p build/web/licenses
cp "$sdl2/LICENSE-SDL2.txt" build/web/licenses/
if [ -f assets/fonts/OFL.txt ]; then cp assets/fonts/OFL.txt build/web/licenses/LilitaOne-OFL.txt; fi
if [ -f /usr/share/doc/fonts-dejavu-core/copyright ]; then
  cp /usr/share/doc/fonts-dejavu-core/copyright build/web/licenses/DejaVu-copyright.txt
fi
echo "build-web: the page is in build/web (serve it, then open index.html)"
