#!/usr/bin/env bash
# Builds the game and opens its window. Extra arguments go to `emberlane play`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target emberlane
exec build/release/emberlane play "$@"
