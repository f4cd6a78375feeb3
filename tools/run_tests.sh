#!/usr/bin/env bash
# Runs every test of the tree headless. The tests labelled "postgres" run against a throw-away
# PostgreSQL cluster on 127.0.0.1 that this script starts and stops; with KORVANE_NO_POSTGRES=1
# (or when no cluster can be started outside CI) they skip.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-build}" && pwd)
export QT_QPA_PLATFORM=offscreen

if [ "${KORVANE_NO_POSTGRES:-0}" != 1 ] && [ -z "${KORVANE_PG_CONNECT:-}" ]; then
  if cluster_env=$("$top/tools/pg_test_cluster.sh" start); then
    eval "$cluster_env"
    trap '"$top/tools/pg_test_cluster.sh" stop >/dev/null 2>&1 || true' EXIT
  elif [ "${CI:-}" = true ]; then
    echo "run_tests: the PostgreSQL test cluster did not start" >&2
    exit 1
  else
    echo "run_tests: no PostgreSQL test cluster; the tests labelled postgres will skip" >&2
  fi
fi

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
