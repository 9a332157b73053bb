#!/usr/bin/env bash
# What the items nobody is near cost a frame: level 8 with its coins, obstacles and
# lanterns standing 1, 10 and 100 times (TIMES="1 10 100"; the copies stand in rows
# beside the track, bench/crowded-level.mjs), each played by the script the autopilot
# plays on level 8. Prints the instructions a frame spends inside Engine::Frame, counted
# by callgrind (so the figure does not depend on how busy the machine is): over the whole
# run, as scripts/bench-table.sh counts them, the first frames' one-off work included
# (colliders indexed, first-frame handlers), and in the steady state (the frames from
# 11.5 s of game time to the end), each against the level as it ships. JOBS=N runs that
# many callgrind runs at once (default 2).
#   cmake --workflow --preset release && scripts/bench-crowded.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/emberlane
times=${TIMES:-1 10 100}
jobs=${JOBS:-2}
[ -x "$bin" ] || { echo "bench-crowded: $bin is missing; run: cmake --workflow --preset release" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "bench-crowded: needs valgrind (scripts/setup.sh installs it)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$bin" autoplay --level 8 --script "$out/level8.txt" >/dev/null 2>&1 ||
  { echo "bench-crowded: the autopilot did not win level 8" >&2; exit 1; }
read -ra run <<<"$(sed -n 's/^# Replay: [^ ]* sim //p' "$out/level8.txt" | sed "s|SCRIPT|$out/level8.txt|")"
# The run without its level: the crowded copies are scene files, not build indexes.
args=()
skip=0
for x in "${run[@]}"; do
  if [ $skip = 1 ]; then skip=0; continue; fi
  case "$x" in --start) skip=1 ;; --seconds) skip=1 ;; *) args+=("$x") ;; esac
done
seconds=$(printf '%s\n' "${run[@]}" | awk 'p { print; exit } /^--seconds$/ { p = 1 }')
steady_from=11.5
total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(/,/, "", $1); print $1 }'; }
count() { # times, seconds
  valgrind --tool=callgrind --toggle-collect='ember::Engine::Frame(float)' --callgrind-out-file="$out/cg_$1_$2" \
    "$bin" sim --scene "$out/level8x$1.json" "${args[@]}" --seconds "$2" >/dev/null 2>&1
}
n=0
for t in $times; do
  node bench/crowded-level.mjs assets/scenes/level8.json "$t" >"$out/level8x$t.json"
  for s in "$steady_from" "$seconds"; do
    count "$t" "$s" &
    n=$((n + 1))
    [ $((n % jobs)) = 0 ] && wait
  done
done
wait
echo "| level 8, each item | instructions a frame, whole run | against the level | steady state (from ${steady_from} s) | against the level |"
echo "|---|---|---|---|---|"
base_all="" base_steady=""
for t in $times; do
  a=$(total "$out/cg_${t}_${steady_from}")
  b=$(total "$out/cg_${t}_${seconds}")
  all=$(awk -v b="$b" -v s="$seconds" 'BEGIN { printf "%d", b / (s / 0.02) }')
  steady=$(awk -v a="$a" -v b="$b" -v s="$seconds" -v f="$steady_from" 'BEGIN { printf "%d", (b - a) / ((s - f) / 0.02) }')
  [ -z "$base_all" ] && base_all=$all && base_steady=$steady
  awk -v t="$t" -v all="$all" -v st="$steady" -v ba="$base_all" -v bs="$base_steady" \
    'BEGIN { printf "| %d times | %d | %.2fx | %d | %.2fx |\n", t, all, all / ba, st, st / bs }'
done
