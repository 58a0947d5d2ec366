#!/usr/bin/env bash
# Takes a screenshot of each screen script in this folder (or of the ones named) into build/screens/NAME.png.
# Each script's first line says after how many frames to shoot: "# frames N"; a second line "# options ..." may
# give the script's own astral options (e.g. --autopilot --seed 4), and a line "# tall frames N" the frame
# to shoot at on the sheet's tall screen, where the autopilot plays its own way. A script whose options name
# the address http://127.0.0.1:18777 gets a score server of its own there, with an empty table; one that names
# http://127.0.0.1:18778 gets a silent one (it takes the connection and never answers: a slow service). Needs a
# release build, xvfb-run and, for the silent server, python3.
#   tools/screens/shoot.sh [NAME.input ...] [-- extra astral options for every script, e.g. --seed 3]
#   tools/screens/shoot.sh --sheet   # the contact sheet: the menus, each galaxy, each boss, the game over and
#                                    # the gallery of every ship kind (gallery.yaml, a still scene), each at
#                                    # 540 x 960 and 1080 x 2400, side by side in
#                                    # build/screens/contact_sheet.png (needs ImageMagick's montage)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
astral="${ASTRAL:-$root/build/release/astral}"  # ASTRAL=path picks another build
out="$root/build/screens"
mkdir -p "$out"

# shoot SCRIPT NAME [astral options...]: one screenshot of SCRIPT into $out/NAME.png.
shoot() {
  local script="$1" name="$2"
  shift 2
  local frames own server="" db=""
  frames="$(sed -n '1s/^# frames \([0-9][0-9]*\)$/\1/p' "$script")"
  [ -n "$frames" ] || { echo "$script: the first line must be '# frames N'" >&2; return 1; }
  read -r -a own <<< "$(sed -n '2s/^# options //p' "$script")"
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
}

# The script played on a 1080 x 2400 screen: its header (with its tall frame count, if it has one), then the
# screen size, then its lines.
tall_copy() {
  local script="$1" copy="$2" tall
  tall="$(sed -n 's/^# tall frames \([0-9][0-9]*\)$/\1/p' "$script")"
  { if [ -n "$tall" ]; then echo "# frames $tall"; else sed -n 1p "$script"; fi
    sed -n 2p "$script"; echo "0 screen 1080 2400"; sed '1,2d' "$script"; } > "$copy"
}

sheet() {
  command -v montage >/dev/null || { echo "shoot.sh --sheet needs ImageMagick's montage" >&2; return 1; }
  local names=(menu how_to_play galaxy1 galaxy2 galaxy3 boss_battleship boss_flagship boss_mothership gameover gallery)
  local work tiles=() pids=() name
  work="$(mktemp -d)"
  for name in "${names[@]}"; do
    tall_copy "$root/tools/screens/$name.input" "$work/$name.input"
    # Four at a time: each draws every frame in software.
    shoot "$root/tools/screens/$name.input" "sheet_$name" >/dev/null & pids+=($!)
    shoot "$work/$name.input" "sheet_${name}_tall" >/dev/null & pids+=($!)
    if [ ${#pids[@]} -ge 4 ]; then wait "${pids[@]}"; pids=(); fi
  done
  [ ${#pids[@]} -eq 0 ] || wait "${pids[@]}"
  rm -rf "$work"
  for name in "${names[@]}"; do
    tiles+=(-label "$name" "$out/sheet_$name.png" -label "$name (tall)" "$out/sheet_${name}_tall.png")
  done
  montage "${tiles[@]}" -tile 6x -geometry x420+6+6 -background '#101018' -fill '#E0E0E0' -pointsize 16 \
    -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -depth 8 "$out/contact_sheet.png"
  echo "$out/contact_sheet.png"
}

if [ "${1:-}" = "--sheet" ]; then
  sheet
  exit
fi
scripts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do scripts+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#scripts[@]} -eq 0 ] && scripts=("$root"/tools/screens/*.input)
for script in "${scripts[@]}"; do
  shoot "$script" "$(basename "$script" .input)" "$@"
done
