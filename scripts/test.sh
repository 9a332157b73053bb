#!/usr/bin/env bash
# Builds and runs every test: the debug build with its unit and runner tests, the
# address+undefined sanitizer build, and the browser tests of the web build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

echo "== sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if [ -x web/run-tests.sh ]; then
  echo "== web build and browser tests"
  web/run-tests.sh
fi
