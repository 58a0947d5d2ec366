#!/usr/bin/env bash
# The soak: the autopilot plays the real game for a long stretch of game time under AddressSanitizer, with the
# score server running on loopback, and the run must stay flat: resident memory (after the first ten minutes),
# the object count, no error-level log line, no sanitizer report at the end.
#
#   scripts/soak.sh                       # two hours of game time, seed 1, building the asan preset first
#   scripts/soak.sh --minutes 10 --game-minutes 4   # the CI variant (ctest runs it as soak.ten_minutes)
#   scripts/soak.sh --runs 3 --seed 4     # seeds 4, 5, 6 in turn, each for the full time
#   scripts/soak.sh --build-dir build/debug
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=120
game_minutes=15  # the autopilot seldom loses: a game this long is given up, so games over come round
seed=1
runs=1
build_dir=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --minutes) minutes="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --game-minutes) game_minutes="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        *) echo "usage: scripts/soak.sh [--minutes M] [--seed S] [--runs K] [--game-minutes G] [--build-dir DIR]" >&2; exit 2 ;;
    esac
done
if [[ -z "$build_dir" ]]; then
    build_dir=build/asan
    cmake --preset asan >/dev/null
    cmake --build --preset asan --target astral-soak astral-scores
fi
for binary in "$build_dir/bench/astral-soak" "$build_dir/astral-scores"; do
    [[ -x "$binary" ]] || { echo "soak: $binary is not built" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/astral-soak.XXXXXX")
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Small quarantine: freed memory is reused soon, so resident memory shows growth instead of the sanitizer's pool.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:quarantine_size_mb=16"

"$build_dir/astral-scores" --port 0 --db "$work/scores.db" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
url=""
for _ in $(seq 100); do
    url=$(sed -n 's/^astral-scores listening on //p' "$work/server.out")
    [[ -n "$url" ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z "$url" ]]; then
    echo "soak: the score server did not start" >&2
    cat "$work/server.err" >&2
    exit 2
fi
echo "soak: $minutes minutes of game time x $runs run(s) from seed $seed, score server at $url"

status=0
"$build_dir/bench/astral-soak" --minutes "$minutes" --seed "$seed" --runs "$runs" --game-minutes "$game_minutes" \
    --scores-url "$url" \
    --content content || status=$?
if [[ $status -ne 0 ]]; then
    echo "soak: FAILED (status $status); score server log:" >&2
    cat "$work/server.err" >&2
fi
exit $status
