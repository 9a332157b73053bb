#!/usr/bin/env bash
# Serves the web build on localhost and prints the address to open:
#   web/serve.sh [--port N] [--host ADDRESS] [--root DIR]
# Build it first with: cmake --workflow --preset web
exec node "$(dirname "$0")/serve.mjs" "$@"
