#!/usr/bin/env bash
# Starts the suite's main program on its embedded default (SQLite, demo base folder).
set -euo pipefail
build_dir=${1:-build}
# The menu program does not exist yet: everything is built, and nothing more is started.
echo "Korvane is built in ${build_dir}/. The menu program (${build_dir}/menu/menu) is not built yet, so nothing is started."
