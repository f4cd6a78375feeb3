#!/usr/bin/env bash
# Starts the menu program on the demo base folder (SQLite), creating the folder on first run.
set -euo pipefail
build_dir=${1:-build}
menu="${build_dir}/menu/menu"
module="${build_dir}/evledger/main/EvLedger"
maker="${build_dir}/tools/kvdemobase/kvdemobase"
base="${HOME}/KorvaneW"

for program in "$menu" "$module" "$maker"; do
    if [[ ! -x "$program" ]]; then
        echo "run_suite: ${program} is not built; run 'make build' first." >&2
        exit 1
    fi
done

# An existing base folder is never touched, whoever made it.
if [[ ! -e "$base" ]]; then
    QT_QPA_PLATFORM=offscreen "$maker" "$base" "$(realpath "$module")"
else
    echo "Using the existing base folder ${base}."
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the menu is not started."
    echo "The demo base folder is ready in ${base}; start ${menu} where a display is available."
    exit 0
fi
exec "$menu"
