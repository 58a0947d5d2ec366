#!/usr/bin/env bash
# The seeded headless autopilot game of 300 game seconds ends with the same summary under Node as in the native
# build (apart from wall_seconds, the real time it took).
# Usage: same_summary.sh NATIVE_ASTRAL NODE_ASTRAL_JS SEED
set -euo pipefail
native="$1" node_program="$2" seed="$3"
args=(--headless --autopilot --seconds 300 --seed "$seed" --summary --log-level off)
if [ ! -x "$native" ]; then
  echo "same_summary: no native build at $native (build the asan preset first)" >&2
  exit 1
fi
expected="$("$native" "${args[@]}" | grep -v '^wall_seconds:')"
actual="$(node --no-experimental-fetch "$node_program" "${args[@]}" | grep -v '^wall_seconds:')"
if [ "$expected" != "$actual" ]; then
  echo "seed $seed: the summaries differ (native first, then Node):" >&2
  diff <(echo "$expected") <(echo "$actual") >&2
  exit 1
fi
echo "seed $seed: same summary"
echo "$actual"
