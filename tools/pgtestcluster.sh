#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests: its own folder, reached only through a Unix socket in that
# folder (no TCP port), run by an unprivileged user when the caller is root.
#
#   tools/pgtestcluster.sh start DIR   creates and starts a cluster in the empty folder DIR
#   tools/pgtestcluster.sh stop DIR    stops it and removes DIR
#
# The tests reach it with PELLORA_TEST_SERVER="host=DIR port=5432 user=postgres". Every role is trusted on the
# socket but the members of "pwusers", which must give their passwords, so that the tests can prove how passwords
# are found, and the members of "hbarefused", which pg_hba.conf turns away, as a server does a computer it does
# not admit.
set -euo pipefail

command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "$0: no PostgreSQL server found (tools/install-deps.sh installs it)" >&2; exit 1; }

# initdb and the server refuse to run as root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$command" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C --auth=trust >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  cat >"$dir/data/pg_hba.conf" <<'EOF'
local all +hbarefused reject
local all +pwusers scram-sha-256
local all all trust
EOF
  # Durability is of no use to a cluster that is thrown away; leaving it off keeps the tests quick.
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s start \
    -o "-k $dir -c listen_addresses= -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" ||
    { cat "$dir/server.log" >&2; exit 1; }
  "$bindir/psql" -q -X "host=$dir port=5432 user=postgres dbname=postgres" -c "create role pwusers nologin" \
    -c "create role hbarefused nologin"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -w -s -m immediate stop || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
