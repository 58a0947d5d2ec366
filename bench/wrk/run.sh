#!/usr/bin/env bash
# Load test of astral-scores with wrk on loopback; run by hand (it is not part of ./test).
#
#   bench/wrk/run.sh [SECONDS]      default 10 s per run
#
# Starts a release build of the server pinned to two cores, on a fresh database with a full table, and runs
# wrk on two other cores: first GET /GetHighscore.php alone, then a mix of nine reads to one game report.
# Prints requests per second and latency of each run; exits non-zero if any request failed.
# CONNECTIONS (default 32) sets wrk's open connections; the server gets a thread for each.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target astral-scores >/dev/null

seconds="${1:-10}"
connections="${CONNECTIONS:-32}"
work="$(mktemp -d)"
export ASTRAL_WRK_DIR="$PWD/bench/wrk"

# Every report of the mix comes from 127.0.0.1, so the per-client limit is lifted for the run.
taskset -c 0,1 build/release/astral-scores --port 0 --db "$work/scores.db" --threads "$connections" \
  --reports-per-minute 1000000 >"$work/ready" 2>"$work/server.log" &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT

url=""
for _ in $(seq 100); do
  url="$(sed -n 's/^astral-scores listening on //p' "$work/ready")"
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { echo "the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }

for i in $(seq 10); do
  id="$(curl -sf -d "score=$((i * 100000))&stage=$i&boltLevel=5&sphereLevel=4&laserLevel=3" "$url/SubmitPlayerData.php")"
  curl -sf -d "id=$id&name=Pilot $i" "$url/SubmitHighscore.php" >/dev/null
done

failed=0
for run in reads mix; do
  echo "== $run: $seconds s, $connections connections, server on 2 cores"
  out="$(taskset -c 2,3 wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "bench/wrk/$run.lua" \
    "$url/GetHighscore.php")"
  echo "$out" | grep -E '^requests:'
  if echo "$out" | grep -qE 'Non-2xx|Socket errors' || ! echo "$out" | grep -q 'errors: 0$'; then
    echo "$out" >&2
    failed=1
  fi
done
exit "$failed"
