#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Zibble Room
# needs. Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # tests: Ogg Vorbis sounds encoded at test time
  libvorbis-dev
  # tests: the client on a virtual X display
  xvfb x11-utils
  # tests: a TLS server with a certificate nobody vouches for
  openssl
  # tests: the deployment's TLS front for "wss://" (server/deploy)
  nginx
  # tests: gzip-compressed answers of the fake HTTP server
  zlib1g-dev
  # simulation, protocol and room server
  nlohmann-json3-dev libboost-dev libssl-dev libcurl4-openssl-dev ca-certificates
  # client
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libstb-dev libopenal-dev libphysfs-dev fonts-dejavu-core
  # the desktop's secret store for the player's credentials
  libsecret-1-dev
  # the web build (Emscripten; SDL2 is built from Debian's source with
  # dpkg-source) and its tests in headless Chromium
  emscripten dpkg-dev chromium
)
# The display font comes from the npm registry; a machine that already has
# Node.js with npm keeps its own (Debian's npm conflicts with other builds).
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

here="$(cd "$(dirname "$0")/.." && pwd)"
# The web tests' driver library from the npm registry, at its locked version.
if [ -f "$here/tests/web/package-lock.json" ] && [ ! -d "$here/tests/web/node_modules/playwright-core" ]; then
  (cd "$here/tests/web" && npm ci --no-audit --no-fund --silent) ||
    echo "install-deps: the web tests' npm packages could not be installed" >&2
fi
if [ -x "$here/scripts/fetch-font.sh" ]; then
  "$here/scripts/fetch-font.sh" || echo "install-deps: display font unavailable, the default font will be used"
fi
