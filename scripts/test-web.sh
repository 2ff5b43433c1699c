#!/usr/bin/env bash
# The web build's tests: its seeded replay hashes under node, then in headless
# Chromium (Debian's, on PATH) the game's page from build/web, the platform
# check page, and the deployment example (nginx with TLS in front of the room
# server), all on loopback.
#   scripts/test-web.sh ROOM_SERVER_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
server="$(cd "$(dirname "${1:?usage: test-web.sh ROOM_SERVER_PROGRAM}")" && pwd)/$(basename "$1")"

if [ ! -f build/web/index.html ] || [ ! -d build/web-cmake ]; then
  echo "test-web: no web build (make web)" >&2
  exit 1
fi
cmake --build build/web-cmake -j "${JOBS:-$(nproc)}" --target zibble_web_checks zibble_replay_hashes
# Seeded replays and the maths hash the same as in the native builds.
node build/web-cmake/checks/zibble_replay_hashes.js
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --silent)
fi
cd tests/web
ZIBBLE_SERVER="$server" ZIBBLE_WEB_PAGE="$here/build/web" \
  ZIBBLE_WEB_CHECKS="$here/build/web-cmake/checks" \
  node --test --test-concurrency=1 harness.test.mjs page.test.mjs platform.test.mjs online.test.mjs deploy.test.mjs
