#!/usr/bin/env bash
# Runs the engine benchmarks of the release build and prints the table of ratios that
# docs/performance.md shows. Each benchmark runs pinned to one core (CORE, default 2)
# as the median of REPS repetitions (default 5); the frame profile counts instructions
# with callgrind, so it does not depend on how busy the machine is.
#   cmake --workflow --preset release && scripts/bench-table.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release
core=${CORE:-2}
reps=${REPS:-5}
for b in bench/bench_bus bench/bench_triggers bench/bench_frame emberlane; do
  [ -x "$bin/$b" ] || { echo "bench-table: $bin/$b is missing; run: cmake --workflow --preset release" >&2; exit 2; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { # program, then benchmark arguments; prints "name,median ns,allocs" lines
  taskset -c "$core" "$bin/bench/$1" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "${@:2}" 2>/dev/null |
    awk -F, '/_median"?,/ { name=$1; gsub(/"/, "", name); sub(/_median$/, "", name);
                            t=$4; if ($5 == "ms") t*=1e6; else if ($5 == "us") t*=1e3;
                            print name "," t }'
}
run bench_bus >"$out/bus"
run bench_triggers >"$out/triggers"
run bench_frame --benchmark_filter=BM_TestLevelFrame >"$out/frame"
taskset -c "$core" "$bin/bench/bench_bus" --benchmark_filter=ConnectDisconnect --benchmark_format=console 2>/dev/null |
  awk '/allocs=/ { for (i = 1; i <= NF; ++i) if ($i ~ /^allocs=/) { v=$i; sub(/allocs=/, "", v); print $1 "," v } }' >"$out/allocs"
taskset -c "$core" "$bin/bench/bench_frame" --benchmark_filter=BM_TestLevelFrame --benchmark_format=console 2>/dev/null |
  awk '/allocs_per_frame=/ { for (i = 1; i <= NF; ++i) if ($i ~ /^allocs_per_frame=/) { v=$i; sub(/allocs_per_frame=/, "", v); print v } }' >"$out/frameallocs"

ns() { awk -F, -v n="$2" '$1 == n { print $2 }' "$out/$1"; }
row() { # label, ours (ns), peer label, peer (ns), target
  awk -v l="$1" -v o="$2" -v pl="$3" -v p="$4" -v t="$5" \
    'BEGIN { printf "| %s | %.1f ns | %s: %.1f ns | %.2fx | %s |\n", l, o, pl, p, o / p, t }'
}

echo "| figure | ours | peer | ratio | target |"
echo "|---|---|---|---|---|"
for n in 1 8 64; do
  row "publish to $n with the type filter" "$(ns bus BM_BusPublish/$n)" "plain std::function loop" "$(ns bus BM_PlainFunctionLoop/$n)" "<= 1.2x"
done
for n in 1 8 64; do
  row "publish to $n with the type filter" "$(ns bus BM_BusPublish/$n)" "Boost.Signals2" "$(ns bus BM_BoostSignals2/$n)" "-"
done
row "publish to 8 with 100 subscribers of another class" "$(ns bus BM_BusPublishAmongOtherClasses/8)" "the same without them" "$(ns bus BM_BusPublish/8)" "< 1.10x"
row "connect + disconnect ($(awk -F, '$1 == "BM_BusConnectDisconnect" { print $2 }' "$out/allocs") allocations)" \
  "$(ns bus BM_BusConnectDisconnect)" "vector push + erase" "$(ns bus BM_PlainVectorPushErase)" "<= 3x"
row "connect + disconnect" "$(ns bus BM_BusConnectDisconnect)" "Boost.Signals2" "$(ns bus BM_BoostConnectDisconnect)" "-"
for s in 100 1000 10000; do
  for m in 1 4; do
    row "trigger step, $m movers, $s static colliders" "$(ns triggers BM_TriggerStep/$s/$m)" "btDbvtBroadphase" \
      "$(ns triggers BM_BulletDbvtTriggerStep/$s/$m)" "<= 1.0x"
  done
done
echo
echo "Test-level frame: $(awk -F, '{ printf "%.1f us", $2 / 1000 }' "$out/frame"), $(cat "$out/frameallocs") heap allocations per frame after warm-up."

# A whole level as the runner plays it: the golden run, 40 s of game time.
sim=(sim --scene assets/scenes/test_level.json --input tests/data/test_level/to_the_end.txt --seconds 40 --seed 3
     --memory-settings)
times=()
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  taskset -c "$core" "$bin/emberlane" "${sim[@]}" >/dev/null
  times+=($(( $(date +%s%N) - start )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
awk -v t="$median" 'BEGIN { printf "Whole test level in emberlane sim (40 s of game time, load included): %.1f ms, %.0fx real time (target >= 1,000x).\n", t / 1e6, 40 / (t / 1e9) }'

# Where a frame's instructions go (callgrind counts instructions, not time).
if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bin/emberlane" "${sim[@]}" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$out/cg" 2>/dev/null | awk '
    { gsub(/,/, "", $1) }
    /ember::Engine::Frame\(float\)/ && !frame { frame = $1 }
    END { print frame > "'"$out/frame_ir"'" }'
  callgrind_annotate "$out/cg" 2>/dev/null | awk -v frame="$(cat "$out/frame_ir")" '
    { ir = $1; gsub(/,/, "", ir) }
    ir ~ /^[0-9]+$/ && ($0 ~ /ember::Scene::Run|ember::FrameList::|ember::Scene::Track|ember::GameObject::ActiveInHierarchy|ember::GameObject::ComputeActivity|ember::CameraBrain::ChooseLive|ember::CameraRigs::|ember::Component::(Start|Update|LateUpdate)\(\)|__dynamic_cast|__do_dyncast|__do_upcast|__si_class_type_info|__vmi_class_type_info/) { book += ir }
    END { printf "Test-level frame bookkeeping: %.1f%% of the instructions of Engine::Frame (%d of %d over the run; target < 25%%).\n", 100 * book / frame, book, frame }'
fi
