#!/usr/bin/env bash
# Builds the game and opens its window. Extra arguments go to `emberlane play`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
# JOBS=N compiles N at a time (default: every core).
cmake --build --preset release -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target emberlane
exec build/release/emberlane play "$@"
