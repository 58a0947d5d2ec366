#!/usr/bin/env bash
# A game recorded by one build (native or web under Node) and packed as the game sends it to the highscore
# service verifies on the other build with the same score, galaxy and game over. Both builds must report the
# same build identity, or the verifier would refuse the replay as another build's.
# Usage: replay_across_platforms.sh NATIVE_ASTRAL NODE_ASTRAL_JS web-to-native|native-to-web still|autopilot
set -euo pipefail
native="$1" node_program="$2" direction="$3" player="$4"
if [ ! -x "$native" ]; then
  echo "replay_across_platforms: no native build at $native (build the asan preset first)" >&2
  exit 1
fi
native_game=("$native")
web_game=(node --no-experimental-fetch "$node_program")
case "$direction" in
  web-to-native) recorder=("${web_game[@]}") verifier=("${native_game[@]}") ;;
  native-to-web) recorder=("${native_game[@]}") verifier=("${web_game[@]}") ;;
  *) echo "replay_across_platforms: unknown direction '$direction'" >&2; exit 2 ;;
esac
# The still player starts a game and lets the ship be shot down (game over after 135 game seconds). The other
# lets the autopilot play for 20 seconds, moving the finger in nearly every frame (the densest input a player
# makes), then lifts it and is shot down too.
case "$player" in
  still|autopilot) seed=9 ;;
  *) echo "replay_across_platforms: unknown player '$player'" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

native_build="$("${native_game[@]}" --build-id)"
web_build="$("${web_game[@]}" --build-id)"
if [ "$native_build" != "$web_build" ]; then
  echo "the builds differ: native $native_build, web $web_build" >&2
  exit 1
fi

script=tests/scenario/replays/start_and_stay.txt
if [ "$player" = autopilot ]; then
  "${recorder[@]}" --headless --autopilot --seconds 20 --seed "$seed" --log-level off \
    --record "$work/autopilot.txt" > /dev/null
  { grep -v ' end$' "$work/autopilot.txt"; echo "20 touch-up 1"; } > "$work/player.txt"
  script="$work/player.txt"
fi
"${recorder[@]}" --headless --input "$script" --seconds 400 --seed "$seed" --summary --log-level off \
  --record "$work/recording.txt" > "$work/summary.txt"
# The wire form: the replay header and the session's script, zlib-compressed, in URL-safe base64 unpadded.
node -e '
  const fs = require("fs"), zlib = require("zlib");
  const [build, seed, script, out] = process.argv.slice(1);
  const text = `# Astral Vanguard replay\n# build ${build}\n# seed ${seed}\n# fps 60\n# game 1\n# answers none\n` +
               fs.readFileSync(script, "utf8");
  fs.writeFileSync(out, zlib.deflateSync(text, {level: 9}).toString("base64url"));
' "$native_build" "$seed" "$work/recording.txt" "$work/game.replay"

set +e
"${verifier[@]}" --verify-replay "$work/game.replay" --log-level off > "$work/verdict.txt"
verified=$?
set -e
if [ "$verified" != 0 ]; then
  echo "$direction $player: the verifier exited with $verified" >&2
  cat "$work/verdict.txt" >&2
  exit 1
fi
reached() { grep -E '^(score|galaxy|game_over):' "$1" | sort; }
if ! grep -qx 'game_over: yes' "$work/summary.txt"; then
  echo "$direction $player: the recorded game did not end" >&2
  exit 1
fi
if [ "$(reached "$work/summary.txt")" != "$(reached "$work/verdict.txt")" ]; then
  echo "$direction $player: the replay did not reach the recorded game (recorded first, then verified):" >&2
  diff <(reached "$work/summary.txt") <(reached "$work/verdict.txt") >&2
  exit 1
fi
echo "$direction $player: verified"
reached "$work/verdict.txt"
