#!/usr/bin/env bash
# Builds the web target and serves it with a local astral-scores, which also keeps the highscores (in the user's
# data folder); prints the address to open and runs until Ctrl-C. Options go to astral-scores: --bind ADDR
# listens beyond loopback (a phone on the same network), --cert FILE --key FILE serves HTTPS, --port P.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-web.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target astral-scores
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target astral

# A free port unless one is given; the address a phone opens when the service listens beyond loopback.
bind="" port_given=no
previous=""
for arg in "$@"; do
  [ "$previous" = "--bind" ] && bind="$arg"
  [ "$arg" = "--port" ] && port_given=yes
  previous="$arg"
done
[ "$port_given" = yes ] || set -- --port 0 "$@"

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/astral-vanguard"
mkdir -p "$data_dir"
ready="$(mktemp)"
build/release/astral-scores --db "$data_dir/scores.db" --web-root build/web/page "$@" >"$ready" &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT INT TERM

url=""
for _ in $(seq 200); do
  url="$(sed -n 's/^astral-scores listening on //p' "$ready")"
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$url" ]; then
  echo "play: the score server did not start" >&2
  exit 1
fi
echo "Open $url/ in a browser (Ctrl-C stops the server)."
if [ -n "$bind" ] && [ "$bind" != "127.0.0.1" ] && [ "$bind" != "::1" ]; then
  served_port="${url##*:}"
  scheme="${url%%://*}"
  for address in $(hostname -I 2>/dev/null); do
    case "$address" in *:*) continue ;; esac
    echo "On a phone on the same network: $scheme://$address:$served_port/"
  done
fi
wait "$server"
