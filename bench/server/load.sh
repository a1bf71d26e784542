#!/usr/bin/env bash
# Load test of pathwend-server with wrk on 127.0.0.1: 1,000 accounts, each with
# a read map of 40 marks; then a mix of 80 % sync pulls (the whole set) and
# 20 % section reports. Each run is followed at once by the same wrk against
# nginx serving a static file of 1,315 bytes (about a pull answer's size), the
# ceiling the server is measured against in the same minute, and by the server
# answering 404s (its HTTP layer alone, no database).
#
#   bash bench/server/load.sh sqlite|postgresql [SECONDS] [CONNECTIONS...]
#
# Defaults: 20 seconds, at 64 and at 1,000 connections. Environment:
# WRK_THREADS (default 2), SERVER_THREADS (the server's --threads; default its own),
# SERVER_ARGS (more options for serve, e.g. "--pull-cache-ms 0"),
# PULL_SHARE (the share of pulls in the mix, default 0.8), PERF_OUT (records the server with perf during each mix run, into PERF_OUT.<connections>).
# Needs a built build/server/pathwend-server, curl, wrk and nginx (nginx-light).
set -euo pipefail
cd "$(dirname "$0")/../.."
db=${1:-sqlite}
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(64 1000)
wrk_threads=${WRK_THREADS:-2}
accounts=1000
bin=${PATHWEND_BUILD_DIR:-build}/server/pathwend-server
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
work=$(mktemp -d /tmp/pathwend-load.XXXXXX)
chmod 755 "$work"
pgdir=""
pids=()
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
static_port=$(free_port)

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  [ -n "$pgdir" ] && bash scripts/server-postgres.sh stop "$pgdir" || true
  rm -rf "$work" ${pgdir:+"$pgdir"}
}
trap cleanup EXIT
# The server's CPU time so far (user + system, every thread), in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/${pids[0]}/stat"; }
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

if [ "$db" = postgresql ]; then
  pgdir=$(mktemp -d /tmp/pathwend-loadpg.XXXXXX)
  database=$(bash scripts/server-postgres.sh start "$pgdir" "$(free_port)")
else
  database=$work/load.sqlite
fi

server_args=(serve --port "$port" --database "$database" --log off --max-connections-per-address 0)
[ -n "${SERVER_THREADS:-}" ] && server_args+=(--threads "$SERVER_THREADS")
# shellcheck disable=SC2206 # split on purpose: a list of options
[ -n "${SERVER_ARGS:-}" ] && server_args+=($SERVER_ARGS)
"$bin" "${server_args[@]}" 2>"$work/server.err" &
pids+=($!)
for _ in $(seq 50); do grep -q listening "$work/server.err" 2>/dev/null && break; sleep 0.1; done

# The ceiling: nginx, one worker per core, the static file from memory.
mkdir -p "$work/www"
head -c 1315 /dev/zero | tr '\0' 'x' > "$work/www/static.json"
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx.err;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  open_file_cache max=16;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$static_port; root $work/www; }
}
CONF
mkdir -p "$work/tmp"
"$nginx_bin" -c "$work/nginx.conf" -e "$work/nginx.err"
base=http://127.0.0.1:$port

# 1,000 device logins through one curl process (connections reused).
args=()
for i in $(seq $accounts); do
  id=$(printf 'load-%08d-0000-4000-8000-000000000000' "$i")
  args+=(--next -s -X POST "$base/api/v1/auth/device-login" -H 'Content-Type: application/json'
         -d "{\"userId\":\"$id\",\"deviceId\":\"$id\"}" -w '\n')
done
curl "${args[@]:1}" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p' > "$work/tokens"
[ "$(wc -l < "$work/tokens")" -eq $accounts ] || { echo "logins failed"; exit 1; }

# A read map of 40 marks per account.
marks=$(for s in $(seq 1 4); do for n in $(seq 1 10); do
  printf '\\"stage_%02d.%d.%d\\":17340000%05d,' "$s" "$s" "$n" "$((s * 100 + n))"; done; done)
body="{\"device_id\":\"1\",\"entries\":[{\"key\":\"read_map\",\"value\":\"{${marks%,}}\",\"updated_at\":\"2026-12-15T08:00:00.000\"}]}"
args=()
while read -r t; do
  args+=(--next -s -o /dev/null -X POST "$base/api/v1/sync/push" -H 'Content-Type: application/json'
         -H "Authorization: Bearer $t" -d "$body")
done < "$work/tokens"
curl "${args[@]:1}"
pull_bytes=$(curl -s -H "Authorization: Bearer $(head -1 "$work/tokens")" "$base/api/v1/sync/pull" | wc -c)

echo "== $db, $accounts accounts, pull answer $pull_bytes bytes, ${seconds}s per run, wrk -t$wrk_threads; $(grep -o '"threads":[0-9]*' "$work/server.err")"
for c in "${counts[@]}"; do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  cpu_before=$(cpu_ticks)
  [ -n "${PERF_OUT:-}" ] && perf record -q -F 999 ${PERF_CALLGRAPH:--g} -p "${pids[0]}" -o "$PERF_OUT.$c" -- sleep "$seconds" 2>/dev/null &
  server=$(TOKENS=$work/tokens wrk -t"$wrk_threads" -c"$c" -d"${seconds}s" --latency -s bench/server/mix.lua "$base" | grep RESULT)
  cpu_after=$(cpu_ticks)
  ceiling=$(STATIC=/static.json wrk -t"$wrk_threads" -c"$c" -d"${seconds}s" --latency -s bench/server/mix.lua \
    "http://127.0.0.1:$static_port" | grep RESULT)
  layer=$(STATIC=/none wrk -t"$wrk_threads" -c"$c" -d"${seconds}s" --latency -s bench/server/mix.lua "$base" | grep RESULT)
  s_rps=$(echo "$server" | sed 's/RESULT \([0-9]*\) req.*/\1/')
  n_rps=$(echo "$ceiling" | sed 's/RESULT \([0-9]*\) req.*/\1/')
  echo "-- $c connections (load before: $load)"
  echo "   server: ${server#RESULT }"
  echo "   server CPU: $(python3 -c "print(f'{($cpu_after - $cpu_before) * 1e6 / $(getconf CLK_TCK) / max(1, $(echo "$server" | sed 's/.* \([0-9]*\) requests.*/\1/')):.1f}')") µs a request (user + system, all its threads)"
  echo "   nginx:  ${ceiling#RESULT }"
  echo "   404s:   ${layer#RESULT } (the HTTP layer alone)"
  echo "   ratio:  $(python3 -c "print(f'{$s_rps / $n_rps:.2f}')")x nginx; server RSS $(ps -o rss= -p "${pids[0]}") kB"
done
