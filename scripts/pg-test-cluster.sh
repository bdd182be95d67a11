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
#   TQ_TEST_PGCAFILE                          the authority that signed the
#                                             server's certificate (for the
#                                             name "localhost" only)
#   TQ_TEST_PGOTHERCAFILE                     an authority that signed nothing
#                                             of this server
# The server offers TLS when openssl is there to make its certificate (the
# two TQ_TEST_*CAFILE are then set), and goes without it otherwise.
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

# An authority of the cluster's own that signs the server's certificate,
# and one that signs nothing of it; their keys are thrown away at once. The
# certificate names "localhost" only: a desk that checks it reaches the
# server by that name, and by 127.0.0.1 is refused.
make_tls() {
  local t="$dir/tls" ca
  mkdir -p "$t"
  for ca in ca other-ca; do
    openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
      -subj "/CN=Tallyquill test $ca" -keyout "$t/$ca.key" -out "$t/$ca.crt" 2>/dev/null
  done
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
    -keyout "$dir/data/server.key" -out "$t/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >"$t/ext"
  openssl x509 -req -in "$t/server.csr" -CA "$t/ca.crt" -CAkey "$t/ca.key" -CAcreateserial -days 7 \
    -extfile "$t/ext" -out "$dir/data/server.crt" 2>/dev/null
  rm -f "$t"/*.key "$t"/*.srl "$t/server.csr" "$t/ext"
  chmod 755 "$t"
  chmod 644 "$t"/*.crt
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir/data/server.key" "$dir/data/server.crt"
  fi
}

start() {
  local bin port admin_pw app_pw fsync tries tls=off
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
  if command -v openssl >/dev/null 2>&1 && make_tls; then
    tls=on
  fi
  fsync=off
  [ $durable -eq 1 ] && fsync=on
  tries=0
  while :; do
    port=$((20000 + RANDOM % 20000))
    port_free "$port" || continue
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='' -c fsync=$fsync \
          -c full_page_writes=$fsync -c max_connections=200 -c ssl=$tls" >/dev/null; then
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
  if [ $tls = on ]; then
    cat >>"$dir/env" <<EOF
export TQ_TEST_PGCAFILE=$dir/tls/ca.crt
export TQ_TEST_PGOTHERCAFILE=$dir/tls/other-ca.crt
EOF
  fi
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
