#!/usr/bin/env bash
# Builds SDL2 for the web build: Debian's own source package of the SDL2 the
# desktop build uses, fetched with apt (which checks it against the signed
# archive index), compiled with Emscripten into a static library.
#   scripts/web-sdl2.sh PREFIX
# Installs into PREFIX (lib/cmake/SDL2 for find_package) and does nothing
# when PREFIX already holds this version built by this Emscripten. Only the
# parts of SDL the game uses are built: video with WebGL, events, timers and
# keyboard, mouse and touch.
set -euo pipefail

prefix="${1:?usage: web-sdl2.sh PREFIX}"
mkdir -p "$(dirname "$prefix")"
prefix="$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")"
version="$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null || true)"
if [ -z "$version" ]; then
  echo "web-sdl2: libsdl2-dev is not installed (run scripts/install-deps.sh)" >&2
  exit 1
fi
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
built_by="libsdl2 $version, emscripten $(emcc -dumpversion 2>/dev/null || echo unknown)"
stamp="$prefix/.zibble-sdl2-build"
# One build at a time per PREFIX: another one waits, then finds it done.
exec 9>"$prefix.lock"
flock 9
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$built_by" ] &&
   [ -f "$prefix/lib/libSDL2.a" ] && [ -f "$prefix/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  exit 0
fi

work="$prefix.work"
rm -rf "$work"
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# A private apt setup that knows only the archive's source index, so the
# system's package lists and configuration stay untouched.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
mirror="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
            2>/dev/null | sed -nE 's/^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)//p' |
          grep -oE '^https?://[^ ]*' | grep -v -e security -e updates | head -n 1 || true)"
mirror="${mirror:-http://deb.debian.org/debian}"
echo "deb-src ${mirror%/} $codename main" >"$work/apt/sources.list"
apt_opts=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "APT::Sandbox::User=root"
)
echo "web-sdl2: fetching the source of libsdl2 $version"
apt-get "${apt_opts[@]}" -q update >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "web-sdl2: cannot read the archive's source index" >&2; exit 1; }
(cd "$work/src" && apt-get "${apt_opts[@]}" -q source --download-only "libsdl2=$version") \
  >>"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "web-sdl2: cannot fetch the source of libsdl2 $version" >&2; exit 1; }
dsc="$(ls "$work"/src/libsdl2_*.dsc | head -n 1)"
dpkg-source -x "$dsc" "$work/sdl2" >>"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "web-sdl2: cannot unpack $dsc" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "web-sdl2: building SDL2 with Emscripten"
emcmake cmake -S "$work/sdl2" -B "$work/build" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_AUDIO=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_JOYSTICK=OFF \
  -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_RENDER=OFF -DSDL_LOCALE=OFF \
  -DSDL_FILESYSTEM=OFF -DSDL_MISC=OFF -DSDL_THREADS=OFF \
  >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log" >&2; echo "web-sdl2: configure failed" >&2; exit 1; }
cmake --build "$work/build" -j "${JOBS:-$(nproc)}" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; echo "web-sdl2: build failed" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
cp "$work/sdl2/LICENSE.txt" "$work/install/LICENSE-SDL2.txt"
echo "$built_by" >"$work/install/.zibble-sdl2-build"
# Into place in one step: a build cut short never looks finished.
rm -rf "$prefix"
mv "$work/install" "$prefix"
rm -rf "$work"
echo "web-sdl2: SDL2 $version installed in $prefix"
