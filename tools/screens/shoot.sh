#!/usr/bin/env bash
# Takes a screenshot of each screen script in this folder (or of the ones named) into build/screens/NAME.png.
# Each script's first line says after how many frames to shoot: "# frames N"; a second line "# options ..." may
# give the script's own astral options (e.g. --autopilot --seed 4). A script whose options name the address
# http://127.0.0.1:18777 gets a score server of its own there, with an empty table; one that names
# http://127.0.0.1:18778 gets a silent one (it takes the connection and never answers: a slow service). Needs a
# release build, xvfb-run and, for the silent server, python3.
#   tools/screens/shoot.sh [NAME.input ...] [-- extra astral options for every script, e.g. --seed 3]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
astral="${ASTRAL:-$root/build/release/astral}"  # ASTRAL=path picks another build
out="$root/build/screens"
mkdir -p "$out"
scripts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do scripts+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#scripts[@]} -eq 0 ] && scripts=("$root"/tools/screens/*.input)
for script in "${scripts[@]}"; do
  name="$(basename "$script" .input)"
  frames="$(sed -n '1s/^# frames \([0-9][0-9]*\)$/\1/p' "$script")"
  [ -n "$frames" ] || { echo "$script: the first line must be '# frames N'" >&2; exit 1; }
  read -r -a own <<< "$(sed -n '2s/^# options //p' "$script")"
  server=""
  db=""
  if [[ " ${own[*]-} " == *" http://127.0.0.1:18777 "* ]]; then
    db="$(mktemp -u "${TMPDIR:-/tmp}/screens-scores.XXXXXX.db")"
    "$root/build/release/astral-scores" --port 18777 --db "$db" >/dev/null 2>&1 &
    server=$!
    sleep 0.5
  elif [[ " ${own[*]-} " == *" http://127.0.0.1:18778 "* ]]; then
    python3 -c 'import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", 18778)); s.listen()
held = []
while True: held.append(s.accept())' &
    server=$!
    sleep 0.5
  fi
  ALSOFT_DRIVERS=null SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1200x2500x24' \
    "$astral" --input "$script" --frames "$frames" --screenshot "$out/$name.png" --log-level warning ${own[@]+"${own[@]}"} "$@"
  if [ -n "$server" ]; then kill "$server"; wait "$server" 2>/dev/null || true; rm -f ${db:+"$db"}; fi
  echo "$out/$name.png"
done
