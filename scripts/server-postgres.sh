#!/usr/bin/env bash
# A throwaway local PostgreSQL 15 cluster for pathwend-server (tests and demos).
#
#   bash scripts/server-postgres.sh start [DIR] [PORT]   # prints the postgresql:// URL
#   bash scripts/server-postgres.sh stop DIR
#
# The cluster lives in DIR (default: a new folder under /tmp), listens on
# 127.0.0.1:PORT (default 55432) only, and has one role "pathwend" with a
# random password (kept in DIR/pwfile, mode 0600) and a database "pathwend".
# PostgreSQL refuses to run as root: as root the cluster runs as the system
# user "postgres" (Debian's postgresql package creates it).
# Exit status 77: PostgreSQL 15 cannot be started on this machine.
set -euo pipefail

cmd=${1:-start}
dir=${2:-}
port=${3:-55432}
bindir=/usr/lib/postgresql/15/bin
if [ ! -x "$bindir/initdb" ]; then
  echo "server-postgres: PostgreSQL 15 is not installed (apt-get install postgresql-15)" >&2
  exit 77
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
  start)
    if [ -z "$dir" ]; then dir=$(mktemp -d /tmp/pathwend-pg.XXXXXX); fi
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
      if ! id postgres >/dev/null 2>&1; then
        echo "server-postgres: running as root and there is no 'postgres' user to run the cluster" >&2
        exit 77
      fi
      chown postgres: "$dir"
    fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      (umask 077 && head -c 24 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=\n' > "$dir/pwfile")
      [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
      as_owner "$bindir/initdb" -D "$dir/data" -U pathwend --pwfile="$dir/pwfile" \
        --auth=scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 || {
        echo "server-postgres: initdb failed, see $dir/initdb.log" >&2
        exit 77
      }
    fi
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null || {
      echo "server-postgres: the server did not start, see $dir/server.log" >&2
      exit 77
    }
    pw=$(cat "$dir/pwfile")
    if ! PGPASSWORD=$pw "$bindir/psql" -h 127.0.0.1 -p "$port" -U pathwend -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'pathwend'" | grep -q 1; then
      PGPASSWORD=$pw "$bindir/createdb" -h 127.0.0.1 -p "$port" -U pathwend pathwend
    fi
    echo "postgresql://pathwend:$pw@127.0.0.1:$port/pathwend"
    ;;
  stop)
    [ -n "$dir" ] || { echo "usage: $0 stop DIR" >&2; exit 2; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *)
    echo "usage: $0 start [DIR] [PORT] | stop DIR" >&2
    exit 2
    ;;
esac
