#!/usr/bin/env bash
# Builds and runs every test: the debug build with its unit and runner tests, the
# level report (every level played by the autopilot; docs/levels.md must match it),
# the layout check of every label on phone screens,
# the address+undefined sanitizer build, a minute of fuzzing per fuzz target, and the
# browser tests of the web build.
set -euo pipefail
cd "$(dirname "$0")/.."
# JOBS=N builds and tests N at a time (default: every core).
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

echo "== level report: every shipped level won by the autopilot, lost without swipes"
build/debug/emberlane check --play --markdown > build/debug/levels.md
if ! diff -u docs/levels.md build/debug/levels.md; then
  echo "docs/levels.md is not what the levels play: build/debug/emberlane check --play --markdown > docs/levels.md" >&2
  exit 1
fi

echo "== layout: every label of every shipped scene fits on phone screens from 320x568 to 430x932"
build/debug/emberlane check --layout

echo "== sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzing (a minute per target)"
scripts/fuzz.sh 60

if [ -x web/run-tests.sh ]; then
  echo "== web build and browser tests"
  web/run-tests.sh
fi
