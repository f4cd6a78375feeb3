#!/usr/bin/env bash
# Runs every test of the tree headless; PostgreSQL tests run when a server is reachable.
set -euo pipefail
build_dir=${1:-build}
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
