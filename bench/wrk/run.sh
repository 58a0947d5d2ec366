#!/usr/bin/env bash
# Load tests of astral-scores with wrk on loopback; run by hand (they are not part of ./test).
#
#   bench/wrk/run.sh [sqlite|postgres] [SECONDS]     default: sqlite, 10 s per run
#
# sqlite:   one instance on a SQLite file, pinned to SERVER_CORES (default 0,1), against a bare cpp-httplib
#           server returning a fixed table on the same cores, three runs each, alternated; then the mix of
#           nine reads to one report.
# postgres: PostgreSQL on PG_CORES (default 2,3), two instances on INSTANCE_CORES (default "4 5", one list
#           per instance) and nginx on NGINX_CORES (default 6,7), with the repository's nginx configuration;
#           reads and the mix, straight to the instances (one wrk per instance at once) and through nginx
#           (HTTPS).
# wrk runs on CLIENT_CORES (default 8,9,10,11). CONNECTIONS (default 32) sets wrk's open connections.
# Prints requests per second and latency of each run; exits non-zero if any request failed.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
mode="${1:-sqlite}"
seconds="${2:-10}"
connections="${CONNECTIONS:-32}"
server_cores="${SERVER_CORES:-0,1}"
pg_cores="${PG_CORES:-2,3}"
read -r -a instance_cores <<<"${INSTANCE_CORES:-4 5}"
nginx_cores="${NGINX_CORES:-6,7}"
client_cores="${CLIENT_CORES:-8,9,10,11}"

cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target astral-scores astral-bare-http >/dev/null

work="$(mktemp -d)"
chmod 755 "$work"
export ASTRAL_WRK_DIR="$PWD/bench/wrk"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

# Reads the address a server prints when it listens ("... listening on URL") from file $1.
wait_for_url() {
  local url=""
  for _ in $(seq 200); do
    url="$(sed -n 's/^.* listening on //p' "$1")"
    [ -n "$url" ] && break
    sleep 0.05
  done
  [ -n "$url" ] || { echo "a server did not start: $(cat "$1")" >&2; exit 1; }
  echo "$url"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts astral-scores on cores $1 with database $2 and more options; prints its URL.
start_instance() {
  local cores="$1" db="$2" log="$work/instance-${#pids[@]}"
  shift 2
  taskset -c "$cores" build/release/astral-scores --port 0 --db "$db" --threads "$connections" \
    --reports-per-minute 1000000 "$@" >"$log.out" 2>"$log.err" &
  pids+=($!)
  wait_for_url "$log.out"
}

# Fills the table with ten named games through $1.
fill_table() {
  for i in $(seq 10); do
    id="$(curl -skf -d "score=$((i * 100000))&stage=$i&boltLevel=5&sphereLevel=4&laserLevel=3" "$1/SubmitPlayerData.php")"
    curl -skf -d "id=$id&name=Pilot $i" "$1/SubmitHighscore.php" >/dev/null
  done
}

# Runs wrk script $1 against URL $2 with $3 connections; prints its summary line, notes failures.
load() {
  local out
  out="$(taskset -c "$client_cores" wrk -t2 -c"$3" -d"${seconds}s" --latency -s "bench/wrk/$1.lua" "$2/GetHighscore.php")"
  echo "$out" | grep -E '^requests:'
  if echo "$out" | grep -qE 'Non-2xx|Socket errors' || ! echo "$out" | grep -q 'errors: 0$'; then
    echo "$out" >&2
    failed=1
  fi
}

# The per-second figure of a summary line.
rate() { sed -n 's/.*per second: \([0-9]*\).*/\1/p'; }

median() { sort -n | sed -n '2p'; }

run_sqlite() {
  local service bare port
  service="$(start_instance "$server_cores" "$work/scores.db")"
  port="$(free_port)"
  taskset -c "$server_cores" build/release/bench/astral-bare-http "$port" "$connections" >"$work/bare.out" 2>&1 &
  pids+=($!)
  bare="$(wait_for_url "$work/bare.out")"
  fill_table "$service"
  echo "== reads: $seconds s per run, $connections connections, each server on cores $server_cores"
  local service_rates=() bare_rates=()
  for round in 1 2 3; do
    line="$(load reads "$bare" "$connections")"; echo "bare     $line"; bare_rates+=("$(echo "$line" | rate)")
    line="$(load reads "$service" "$connections")"; echo "service  $line"; service_rates+=("$(echo "$line" | rate)")
  done
  local s b
  s="$(printf '%s\n' "${service_rates[@]}" | median)"
  b="$(printf '%s\n' "${bare_rates[@]}" | median)"
  echo "median reads/s: service $s, bare $b, ratio $(awk -v s="$s" -v b="$b" 'BEGIN { printf "%.2f", s / b }')"
  echo "== mix (10 % reports): $seconds s, $connections connections"
  load mix "$service" "$connections"
  echo "== reports only, $((seconds * 6)) s: the write-ahead log and the service's memory, sampled each second"
  local service_pid="${pids[0]}" wal=0 rss_first="" rss=0
  READS_PER_REPORT=0 seconds=$((seconds * 6)) load mix "$service" "$connections" &
  local loader=$!
  while kill -0 "$loader" 2>/dev/null; do
    size="$(stat -c %s "$work/scores.db-wal" 2>/dev/null || echo 0)"
    [ "$size" -gt "$wal" ] && wal="$size"
    rss="$(awk '/VmRSS/ { print $2 }' "/proc/$service_pid/status")"
    [ -n "$rss_first" ] || rss_first="$rss"
    sleep 1
  done
  wait "$loader"
  echo "largest WAL: $((wal / 1024 / 1024)) MiB; resident memory: $((rss_first / 1024)) MiB after 1 s, $((rss / 1024)) MiB at the end"
}

start_postgres() {
  local bin=/usr/lib/postgresql/15/bin as=()
  [ "$(id -u)" -eq 0 ] && as=(runuser -u astral-test --)
  mkdir -p "$work/pg"
  [ "$(id -u)" -eq 0 ] && chown astral-test "$work/pg"
  "${as[@]}" "$bin/initdb" -D "$work/pg/data" -U astral -A trust -E UTF8 --locale=C >/dev/null
  pg_port="$(free_port)"
  taskset -c "$pg_cores" "${as[@]}" "$bin/postgres" -D "$work/pg/data" -p "$pg_port" -k "$work/pg" \
    -c listen_addresses=127.0.0.1 -c max_connections=200 -c shared_buffers=256MB >"$work/pg/log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do grep -q "ready to accept connections" "$work/pg/log" && break; sleep 0.05; done
  "${as[@]}" "$bin/psql" -h 127.0.0.1 -p "$pg_port" -U astral -d postgres -qc "CREATE DATABASE astral" >/dev/null
}

# Renders deploy/nginx for the instances on ports $@ and starts nginx; sets nginx_url.
start_nginx() {
  local https http upstreams="" port
  https="$(free_port)"; http="$(free_port)"
  for port in "$@"; do upstreams+="    server 127.0.0.1:$port max_fails=3 fail_timeout=5s;\\n"; done
  mkdir -p "$work/nginx/logs" "$work/web"
  openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 \
    -keyout "$work/nginx/key.pem" -out "$work/nginx/cert.pem" 2>/dev/null
  echo "<!doctype html>" >"$work/web/index.html"
  cp deploy/nginx/astral-scores-proxy.conf "$work/nginx/"
  sed -e '/^    server 127\.0\.0\.1:[0-9]* /d' -e "s|^    least_conn;|    least_conn;\\n$upstreams|" \
      -e '/listen \[::\]/d' -e "s|listen 80;|listen 127.0.0.1:$http;|" \
      -e "s|listen 443 ssl|listen 127.0.0.1:$https ssl|" \
      -e "s|ssl_certificate [^;]*;|ssl_certificate $work/nginx/cert.pem;|" \
      -e "s|ssl_certificate_key [^;]*;|ssl_certificate_key $work/nginx/key.pem;|" \
      -e "s|/etc/nginx/astral-scores-proxy.conf|$work/nginx/astral-scores-proxy.conf|" \
      -e "s|root /srv/astral/web;|root $work/web;|" \
      -e 's|limit_req zone=astral_posts burst=20 nodelay;|# (no post rate limit: all load comes from one address)|' \
      -e 's|limit_conn astral_connections 32;|# (no connection limit: all load comes from one address)|' \
      deploy/nginx/astral-scores.conf >"$work/nginx/astral-scores.conf"
  local user=""
  [ "$(id -u)" -eq 0 ] && user="user astral-test;"
  cat >"$work/nginx/nginx.conf" <<CONF
$user
daemon off;
worker_processes 2;
worker_rlimit_nofile 8192;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  include $work/nginx/astral-scores.conf;
}
CONF
  taskset -c "$nginx_cores" nginx -p "$work/nginx/" -e "$work/nginx/logs/error.log" -c "$work/nginx/nginx.conf" &
  pids+=($!)
  for _ in $(seq 200); do curl -skf "https://127.0.0.1:$https/" >/dev/null && break; sleep 0.05; done
  nginx_url="https://127.0.0.1:$https"
}

run_postgres() {
  start_postgres
  local db="postgresql://astral@127.0.0.1:$pg_port/astral" urls=() ports=()
  for cores in "${instance_cores[@]}"; do
    urls+=("$(start_instance "$cores" "$db" --trusted-proxy 127.0.0.1 --db-connections 16)")
  done
  for url in "${urls[@]}"; do ports+=("${url##*:}"); done
  start_nginx "${ports[@]}"
  fill_table "${urls[0]}"
  local half=$((connections / 2))
  for run in reads mix; do
    echo "== $run, straight to ${#urls[@]} instances (cores ${instance_cores[*]}), PostgreSQL on $pg_cores: $seconds s, $half connections each"
    local loaders=()
    for url in "${urls[@]}"; do
      load "$run" "$url" "$half" >"$work/$run-${url##*:}" &
      loaders+=($!)
    done
    for pid in "${loaders[@]}"; do wait "$pid"; done
    cat "$work/$run"-*
    grep -qv 'errors: 0$' "$work/$run"-* && failed=1
    awk '{ for (i = 1; i <= NF; i++) { if ($i == "second:") total += $(i + 1); if ($i == "p99:" && $(i + 1) > worst) worst = $(i + 1) } }
         END { printf "together: %.0f per second, worst p99 %.2f ms\n", total, worst }' "$work/$run"-*
    echo "== $run through nginx (HTTPS, cores $nginx_cores): $seconds s, $connections connections"
    load "$run" "$nginx_url" "$connections"
  done
}

case "$mode" in
  sqlite) run_sqlite ;;
  postgres) run_postgres ;;
  *) echo "usage: $0 [sqlite|postgres] [SECONDS]" >&2; exit 2 ;;
esac
exit "$failed"
