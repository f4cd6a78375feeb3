#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on 127.0.0.1 for the tests labelled "postgres".
#
#   tools/pg_test_cluster.sh start   creates and starts the cluster, prints the export lines
#   tools/pg_test_cluster.sh env     prints the export lines of the running cluster
#   tools/pg_test_cluster.sh stop    stops the cluster and removes its folder
#
# Use: eval "$(tools/pg_test_cluster.sh start)"; ...tests...; tools/pg_test_cluster.sh stop
# The cluster lives in $KORVANE_PG_DIR (default: a folder in $TMPDIR or /tmp named after the
# user). Run as root it belongs to the system user "korvane-ci", created when missing, since the
# server refuses to run as root.
set -euo pipefail

command=${1:-}
state_dir=${KORVANE_PG_DIR:-${TMPDIR:-/tmp}/korvane-pg-$(id -u)}
env_file=$state_dir/env
db_name=korvane_test
db_user=korvane
run_user=korvane-ci

die() {
  echo "pg_test_cluster: $*" >&2
  exit 1
}

pg_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] ||
    die "no PostgreSQL server binaries under /usr/lib/postgresql/*/bin (Debian package postgresql)"
  echo "$bin"
}

# Runs a command as the cluster's owner: ourselves, or korvane-ci when we are root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # The owner may not enter root's working folder.
    (cd / && runuser -u "$run_user" -- "$@")
  else
    "$@"
  fi
}

ensure_run_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  if ! id "$run_user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$run_user"
  fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

free_port() {
  local port tries=0
  while [ $tries -lt 200 ]; do
    port=$((20000 + RANDOM % 40000))
    if ! port_in_use "$port"; then
      echo "$port"
      return 0
    fi
    tries=$((tries + 1))
  done
  die "no free port found on 127.0.0.1"
}

is_running() {
  [ -f "$env_file" ] && [ -d "$state_dir/data" ] &&
    as_owner "$(pg_bin)/pg_ctl" -D "$state_dir/data" status >/dev/null 2>&1
}

start() {
  if is_running; then
    cat "$env_file"
    return 0
  fi
  [ ! -e "$state_dir" ] || rm -rf "$state_dir"
  local bin password port started=0 attempt
  bin=$(pg_bin)
  ensure_run_user
  mkdir -m 0700 "$state_dir"
  mkdir -m 0700 "$state_dir/socket"
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  (umask 077 && printf '%s\n' "$password" >"$state_dir/pwfile")
  if [ "$(id -u)" -eq 0 ]; then
    chown -R "$run_user:" "$state_dir"
  fi
  as_owner "$bin/initdb" -D "$state_dir/data" -U "$db_user" --pwfile="$state_dir/pwfile" \
    --auth-host=scram-sha-256 --auth-local=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$state_dir/initdb.log" 2>&1 || {
    cat "$state_dir/initdb.log" >&2
    die "initdb failed"
  }
  rm -f "$state_dir/pwfile"
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$state_dir/data" -l "$state_dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$state_dir/socket" \
      start >/dev/null 2>&1; then
      started=1
      break
    fi
    echo "pg_test_cluster: start on port $port failed (attempt $attempt), trying another" >&2
  done
  [ $started -eq 1 ] || {
    cat "$state_dir/server.log" >&2 || true
    die "the server did not start"
  }
  as_owner "$bin/createdb" -h "$state_dir/socket" -p "$port" -U "$db_user" "$db_name" ||
    die "createdb failed"
  {
    echo "export KORVANE_PG_HOST=127.0.0.1"
    echo "export KORVANE_PG_PORT=$port"
    echo "export KORVANE_PG_DATABASE=$db_name"
    echo "export KORVANE_PG_USER=$db_user"
    echo "export KORVANE_PG_PASSWORD=$password"
    echo "export KORVANE_PG_CONNECT='DRIVER=PostgreSQL Unicode;Server=127.0.0.1;Port=$port;Database=$db_name;Uid=$db_user;Pwd=$password'"
  } >"$env_file"
  chmod 0644 "$env_file"
  cat "$env_file"
}

stop() {
  if [ -d "$state_dir/data" ]; then
    as_owner "$(pg_bin)/pg_ctl" -D "$state_dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$state_dir"
}

case "$command" in
start) start ;;
stop) stop ;;
env)
  is_running || die "no cluster runs in $state_dir (run: $0 start)"
  cat "$env_file"
  ;;
*)
  echo "usage: $0 start|stop|env" >&2
  exit 2
  ;;
esac
