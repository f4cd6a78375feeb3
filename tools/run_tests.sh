#!/usr/bin/env bash
# Runs every test of the tree headless. The tests labelled "postgres" run against a throw-away
# PostgreSQL cluster on 127.0.0.1 that this script starts and stops; with KORVANE_NO_POSTGRES=1
# (or when no cluster can be started outside CI) they skip. At the end it names the tests that
# failed or ran out of time.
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
log=$(mktemp)
status=0
# --timeout: the limit of a test registered without kv_discover_tests' own.
ctest --output-on-failure -j "$(nproc)" --timeout 60 | tee "$log" || status=$?
# ctest's own summary sits among the output of the failures; repeat it where it is seen.
failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
rm -f "$log"
if [ "$status" -ne 0 ]; then
  echo
  if [ -n "$failed" ]; then
    echo "run_tests: these tests failed or timed out:"
    echo "$failed" | sed -E 's/^[[:space:]]+[0-9]+ - /  /'
  else
    echo "run_tests: ctest failed (status $status) before it reported a test"
  fi
fi
exit "$status"
