#!/usr/bin/env bash
# Builds the web preset when needed and runs the browser tests against it in Debian's
# Chromium: the static folder is served on 127.0.0.1 at a free port for the run. A run
# without PATTERN then puts the page through a smoke test in Firefox ESR and WebKitGTK.
#   web/run-tests.sh [PATTERN]     (PATTERN picks Chromium tests by name)
# Set EMBERLANE_SCREENSHOTS=DIR to keep the phone screenshots the tests take.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)} # JOBS=N compiles N at a time (default: every core)

# The web build: configured once, rebuilt when sources or assets changed (ninja decides).
if [ ! -f build/web/build.ninja ]; then
  # nlohmann_json_DIR: until the web preset carries it, point the web build at the
  # header-only package shim that keeps host headers out of the Emscripten compile.
  cmake --preset web -Dnlohmann_json_DIR="$PWD/cmake/web-deps" >/dev/null
fi
cmake --build --preset web -j "$jobs"

# The replay tests compare with the native runner's trace, and a replay plays only on
# the build it was made by: the native runner is brought up to date with the page.
if [ -z "${EMBERLANE_BIN:-}" ]; then
  [ -f build/debug/build.ninja ] || cmake --preset debug >/dev/null
  cmake --build --preset debug -j "$jobs" --target emberlane
fi

[ -d web/node_modules/playwright-core ] || (cd web && npm ci --no-audit --no-fund --silent)
status=0
node web/tests/run.mjs "$@" || status=1
# A full run also tries the page in the other engines Debian packages, under a virtual
# display: Firefox ESR and WebKitGTK (web/engines/smoke.mjs).
if [ $# -eq 0 ]; then
  echo "== the page in Firefox ESR and WebKitGTK"
  xvfb-run -a -s "-screen 0 1280x1024x24" node --experimental-websocket web/engines/smoke.mjs || status=1
fi
exit $status
