#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and the benchmarks.
#
#   scripts/pg-test-cluster.sh start DIR [--durable]   makes and starts it in DIR
#   scripts/pg-test-cluster.sh stop DIR                stops it and removes DIR
#
# The cluster listens on 127.0.0.1 only, on a free port, with no Unix socket;
# every login needs its password (scram-sha-256). DIR/env then holds the
# variables the tests read:
#   TQ_TEST_PGHOST, TQ_TEST_PGPORT            where the server is
#   TQ_TEST_PGADMIN, TQ_TEST_PGADMINPASSWORD  the cluster's superuser (the
#                                             tests make and drop databases)
#   TQ_TEST_PGUSER, TQ_TEST_PGPASSWORD        a plain account without any
#                                             right beyond its own databases:
#                                             the one the program logs in with
# Without --durable the cluster skips fsync (tests); benchmarks want it on.
# As root the cluster belongs to the postgres user (initdb refuses root);
# otherwise to whoever runs this.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR [--durable] | stop DIR" >&2
  exit 2
}

[ $# -ge 2 ] || usage
action=$1
dir=$2
durable=0
[ "${3:-}" = "--durable" ] && durable=1

bindir() {
  local d
  if command -v pg_config >/dev/null 2>&1; then
    d=$(pg_config --bindir)
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  fi
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  echo "initdb not found: install the Debian package postgresql" >&2
  exit 1
}

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

secret() {
  head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n'
}

start() {
  local bin port admin_pw app_pw fsync tries
  bin=$(bindir)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  admin_pw=$(secret)
  app_pw=$(secret)
  umask 077
  printf '%s\n' "$admin_pw" >"$dir/adminpw"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir" "$dir/adminpw"
  fi
  as_owner "$bin/initdb" -D "$dir/data" -U tq_admin --pwfile="$dir/adminpw" -E UTF8 --locale=C.UTF-8 \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  rm -f "$dir/adminpw"
  fsync=off
  [ $durable -eq 1 ] && fsync=on
  tries=0
  while :; do
    port=$((20000 + RANDOM % 20000))
    port_free "$port" || continue
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='' -c fsync=$fsync \
          -c full_page_writes=$fsync -c max_connections=200" >/dev/null; then
      break
    fi
    tries=$((tries + 1))
    if [ $tries -ge 5 ]; then
      cat "$dir/server.log" >&2
      exit 1
    fi
  done
  # The statements go in on standard input, not as arguments: no password
  # ever stands on a command line, where every user of the machine sees it.
  PGPASSWORD=$admin_pw "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U tq_admin -d postgres \
    >/dev/null <<SQL
create role tq_app login password '$app_pw';
revoke all on database postgres from public;
SQL
  cat >"$dir/env" <<EOF
export TQ_TEST_PGHOST=127.0.0.1
export TQ_TEST_PGPORT=$port
export TQ_TEST_PGADMIN=tq_admin
export TQ_TEST_PGADMINPASSWORD=$admin_pw
export TQ_TEST_PGUSER=tq_app
export TQ_TEST_PGPASSWORD=$app_pw
EOF
  chmod 644 "$dir/env"
  echo "PostgreSQL test cluster on 127.0.0.1:$port ($dir)"
}

stop() {
  [ -d "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$(bindir)/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start) start ;;
stop) stop ;;
*) usage ;;
esac
