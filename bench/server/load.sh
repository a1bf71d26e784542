#!/usr/bin/env bash
# Load test of pathwend-server with wrk on 127.0.0.1: 1,000 accounts, each with
# a read map of 40 marks; then a mix of 80 % sync pulls (the whole set) and
# 20 % section reports for a fixed time.
#
#   bash bench/server/load.sh sqlite|postgresql [SECONDS] [CONNECTIONS] [WRK_THREADS] [INSTANCES]
#
# INSTANCES > 1 starts that many server processes on one port (--reuse-port),
# the way several instances share one database.
# Needs a built build/server/pathwend-server, curl and wrk.
set -euo pipefail
cd "$(dirname "$0")/../.."
db=${1:-sqlite}
seconds=${2:-20}
connections=${3:-64}
threads=${4:-1}
instances=${5:-1}
accounts=1000
bin=${PATHWEND_BUILD_DIR:-build}/server/pathwend-server
work=$(mktemp -d /tmp/pathwend-load.XXXXXX)
pgdir=""
pids=()
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 18931)

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  [ -n "$pgdir" ] && bash scripts/server-postgres.sh stop "$pgdir" || true
  rm -rf "$work" ${pgdir:+"$pgdir"}
}
trap cleanup EXIT

if [ "$db" = postgresql ]; then
  pgdir=$(mktemp -d /tmp/pathwend-loadpg.XXXXXX)
  database=$(bash scripts/server-postgres.sh start "$pgdir" $((port + 1)))
  # e.g. PATHWEND_PG_QUERY='options=-c%20synchronous_commit%3Doff' to see what commit flushes cost
  [ -n "${PATHWEND_PG_QUERY:-}" ] && database="$database?$PATHWEND_PG_QUERY"
else
  database=$work/load.sqlite
fi

for i in $(seq "$instances"); do
  "$bin" serve --port "$port" --database "$database" --log off --reuse-port 2>"$work/server$i.err" &
  pids+=($!)
  for _ in $(seq 50); do grep -q listening "$work/server$i.err" 2>/dev/null && break; sleep 0.1; done
done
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

echo "== $db, $instances instance(s), $accounts accounts, $connections connections, $threads wrk thread(s), ${seconds}s; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
TOKENS=$work/tokens wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s bench/server/mix.lua "$base" \
  | grep -E "Requests/sec|Latency|99%|Non-2xx|requests [0-9]|Socket errors"
echo "   load after: $(cut -d' ' -f1-3 /proc/loadavg); server RSS: $(ps -o rss= -p "${pids[0]}") KB per instance"
