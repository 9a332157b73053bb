#!/usr/bin/env bash
# Runs the engine benchmarks of the release build and prints the table of ratios that
# docs/performance.md shows. Each benchmark runs pinned to one core (CORE, default 2)
# for REPS repetitions (default 5, CPU time) and reports the fastest of them (STAT=min,
# the default) or their median (STAT=median). On a shared machine other work only ever
# adds time, and a burst of it lands on one side of a pair and not the other, so the
# fastest repetition is the steadier figure. The frame profile counts instructions with
# callgrind, so it does not depend on how busy the machine is. Repetitions of a
# program's benchmarks run interleaved in random order, so that a slow spell of the
# machine falls on several benchmarks a little rather than on all of one.
#   cmake --workflow --preset release && scripts/bench-table.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release
core=${CORE:-2}
reps=${REPS:-5}
stat=${STAT:-min}
case "$stat" in min | median) ;; *) echo "bench-table: STAT must be min or median, not '$stat'" >&2; exit 2 ;; esac
for b in bench/bench_bus bench/bench_triggers bench/bench_routines bench/bench_frame emberlane; do
  [ -x "$bin/$b" ] || { echo "bench-table: $bin/$b is missing; run: cmake --workflow --preset release" >&2; exit 2; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Results come from each program's JSON file: the CSV reporter aborts a program whose
# benchmarks do not all report the same counters (bench_bus counts allocations only for
# connect + disconnect). Writes $out/<program>, one line per benchmark (its fastest
# repetition, or the median):
#   name cpu_ns counter=value ...     (or: name error message, for a skipped benchmark)
run() { # program, then benchmark arguments
  local prog=$1
  shift
  if ! taskset -c "$core" "$bin/bench/$prog" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_out="$out/$prog.json" --benchmark_out_format=json "$@" >/dev/null 2>"$out/$prog.err"; then
    echo "bench-table: $prog failed:" >&2
    cat "$out/$prog.err" >&2
    exit 1
  fi
  awk -v stat="$stat" '
    BEGIN { split("name family_index per_family_instance_index run_name run_type repetitions repetition_index " \
                  "threads aggregate_name aggregate_unit iterations real_time cpu_time time_unit label " \
                  "error_occurred error_message", k, " "); for (i in k) known[k[i]] = 1 }
    /"benchmarks": \[/ { inside = 1; next }
    !inside { next }
    /^ *\{ *$/ { split("", f); n = 0; next }
    /^ *"[^"]+": / {
      line = $0; sub(/^ *"/, "", line); key = line; sub(/".*/, "", key)
      val = line; sub(/^[^"]*": */, "", val); sub(/,$/, "", val); gsub(/"/, "", val)
      f[key] = val; if (!(key in known)) extra[++n] = key
      next
    }
    /^ *\}/ {
      name = f["run_name"] != "" ? f["run_name"] : f["name"]
      sub(/\/iterations:[0-9]+/, "", name)
      if (!(name in seen)) { seen[name] = 1; order[++names] = name }
      if (f["error_occurred"] == "true") { result[name] = name " error " f["error_message"]; best[name] = -1; next }
      if (stat == "median" ? f["aggregate_name"] != "median" : f["run_type"] != "iteration") next
      t = f["cpu_time"]; u = f["time_unit"]
      if (u == "us") t *= 1e3; else if (u == "ms") t *= 1e6; else if (u == "s") t *= 1e9
      if ((name in best) && (best[name] < 0 || best[name] <= t)) next
      best[name] = t
      s = name " " t
      for (i = 1; i <= n; ++i) s = s " " extra[i] "=" sprintf("%.4g", f[extra[i]])
      result[name] = s
    }
    END { for (i = 1; i <= names; ++i) print result[order[i]] }' "$out/$prog.json" >"$out/$prog"
}
run bench_bus
run bench_triggers
run bench_routines
run bench_frame

ns() { awk -v n="$2" '$1 == n && $2 != "error" { print $2 }' "$out/$1"; }
counter() { # program, benchmark, counter name
  awk -v n="$2" -v c="$3" '$1 == n { for (i = 3; i <= NF; ++i) if (index($i, c "=") == 1) print substr($i, length(c) + 2) }' "$out/$1"
}
why() { awk -v n="$2" '$1 == n && $2 == "error" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' "$out/$1"; }
row() { # label, ours (ns), peer label, peer (ns), target
  if [ -z "$2" ] || [ -z "$4" ]; then
    printf '| %s | %s | %s | not measured | %s |\n' "$1" "${2:-not measured}" "$3: ${4:-not measured}" "$5"
    return
  fi
  awk -v l="$1" -v o="$2" -v pl="$3" -v p="$4" -v t="$5" '
    function fmt(x) { return x < 1e4 ? sprintf("%.1f ns", x) : x < 1e7 ? sprintf("%.2f us", x / 1e3) : sprintf("%.2f ms", x / 1e6) }
    BEGIN { printf "| %s | %s | %s: %s | %.2fx | %s |\n", l, fmt(o), pl, fmt(p), o / p, t }'
}

echo "| figure | ours | peer | ratio | target |"
echo "|---|---|---|---|---|"
for n in 1 8 64; do
  row "publish to $n with the type filter" "$(ns bench_bus BM_BusPublish/$n)" "plain std::function loop" \
    "$(ns bench_bus BM_PlainFunctionLoop/$n)" "<= 1.2x"
done
for n in 1 8 64; do
  row "publish to $n with the type filter" "$(ns bench_bus BM_BusPublish/$n)" "Boost.Signals2" "$(ns bench_bus BM_BoostSignals2/$n)" "-"
done
row "publish to 8 with 100 subscribers of another class" "$(ns bench_bus BM_BusPublishAmongOtherClasses/8)" \
  "the same without them" "$(ns bench_bus BM_BusPublish/8)" "< 1.10x"
row "connect + disconnect ($(counter bench_bus BM_BusConnectDisconnect allocs) allocations)" \
  "$(ns bench_bus BM_BusConnectDisconnect)" "vector push + erase" "$(ns bench_bus BM_PlainVectorPushErase)" "<= 3x"
row "connect + disconnect" "$(ns bench_bus BM_BusConnectDisconnect)" \
  "Boost.Signals2 ($(counter bench_bus BM_BoostConnectDisconnect allocs) allocations)" "$(ns bench_bus BM_BoostConnectDisconnect)" "-"
row "one frame of 1,024 routines waiting a frame" "$(ns bench_routines BM_RoutinesWaitingAFrame)" \
  "virtual state machine" "$(ns bench_routines BM_StateMachineWaitingAFrame)" "<= 2x"
row "routine start + 3 steps + end" "$(ns bench_routines BM_RoutineStartThreeStepsEnd)" \
  "virtual state machine" "$(ns bench_routines BM_StateMachineStartThreeStepsEnd)" "<= 1.5x"
printf '| %s | %s / %s | %s: %s / %s | - | %s |\n' "allocations per iteration after warm-up (waiting frame / start + 3 steps + end)" \
  "$(counter bench_routines BM_RoutinesWaitingAFrame allocs_per_iter)" "$(counter bench_routines BM_RoutineStartThreeStepsEnd allocs_per_iter)" \
  "virtual state machine" "$(counter bench_routines BM_StateMachineWaitingAFrame allocs_per_iter)" \
  "$(counter bench_routines BM_StateMachineStartThreeStepsEnd allocs_per_iter)" "0"
for s in 100 1000 10000; do
  for m in 1 4; do
    peer=btDbvtBroadphase
    [ -n "$(why bench_triggers BM_BulletDbvtTriggerStep/$s/$m)" ] && peer="btDbvtBroadphase ($(why bench_triggers BM_BulletDbvtTriggerStep/$s/$m))"
    statics=$s
    [ "$s" = 1000 ] && statics=1,000
    [ "$s" = 10000 ] && statics=10,000
    movers="$m movers"
    [ "$m" = 1 ] && movers="1 mover"
    row "trigger step, $movers, $statics static colliders" \
      "$(ns bench_triggers BM_TriggerStep/$s/$m)" "$peer" "$(ns bench_triggers BM_BulletDbvtTriggerStep/$s/$m)" "<= 1.0x"
  done
done
echo
awk -v t="$(ns bench_frame BM_TestLevelFrame)" -v a="$(counter bench_frame BM_TestLevelFrame allocs_per_frame)" \
  'BEGIN { printf "Test-level frame: %.1f us, %s heap allocations per frame once the level has been played through.\n", t / 1000, a }'
awk -v r="$(counter bench_frame BM_WholeTestLevel simulated_s_per_wall_s)" \
  'BEGIN { printf "Whole test level in bench_frame (BM_WholeTestLevel, load included, CPU time): %.0fx real time (target >= 1,000x).\n", r }'

# A whole level as the runner plays it: the golden run, 40 s of game time.
sim=(sim --scene assets/scenes/test_level.json --input tests/data/test_level/to_the_end.txt --seconds 40 --seed 3
     --memory-settings)
TIMEFORMAT='%R %U %S'
for _ in 1 2 3 4 5; do
  { time taskset -c "$core" "$bin/emberlane" "${sim[@]}" >/dev/null 2>&1; } 2>>"$out/simtimes"
done
pick() { sort -n | awk -v stat="$stat" '{ v[NR] = $1 } END { print stat == "min" ? v[1] : v[int((NR + 1) / 2)] }'; }
wall=$(awk '{ print $1 }' "$out/simtimes" | pick)
cpu=$(awk '{ print $2 + $3 }' "$out/simtimes" | pick)
awk -v w="$wall" -v c="$cpu" 'BEGIN {
  printf "Whole test level in emberlane sim (40 s of game time, process start and load included): %.1f ms wall, %.1f ms CPU: %.0fx real time by the wall clock, %.0fx by CPU time (target >= 1,000x).\n", w * 1e3, c * 1e3, 40 / w, 40 / c }'

# Where a frame's instructions go (callgrind counts instructions, not time). Only the
# instructions inside Engine::Frame are collected (scene loading is left out), and the
# engine's bookkeeping is the self cost of what the engine does around the game's own
# work: the frame loop and its service lookup, the scene's passes and frame lists,
# activity in the hierarchy and activation, the empty base hooks, the camera brain's rig
# choice, the routine scheduler (not the routines' bodies), signal emission (not the
# handlers), the trigger broad phase and contact lists (not the narrow-phase tests or the
# shapes), the UI pointer's walk, and every dynamic_cast with the type-name comparisons
# it makes. Game logic, physics narrow phase, particles, cameras' pipelines and the
# renderer count as work.
if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --toggle-collect='ember::Engine::Frame(float)' --callgrind-out-file="$out/cg" \
    "$bin/emberlane" "${sim[@]}" >/dev/null 2>&1
  book='ember::Engine::(Frame|Current)\(|ember::Scene::|ember::FrameList::|ember::GameObject::(ActiveInHierarchy|ComputeActivity|ForgetActivity|HierarchyChanged|HierarchyActiveChanged|SetActive)\(|ember::Component::(Start|Update|LateUpdate|IsActiveAndEnabled|SetEnabled)\(|ember::CameraBrain::ChooseLive|ember::CameraRigs::|ember::RoutineScheduler::|ember::Signal<.*>::Emit\(|ember::SubscriptionBag::|ember::Physics::(Step|Impl::)|ember::UiPointer::|__dynamic_cast|__do_dyncast|__do_upcast|__si_class_type_info|__vmi_class_type_info|__class_type_info'
  callgrind_annotate --tree=caller "$out/cg" 2>/dev/null | awk -v book="$book" '
    { ir = $1; gsub(/,/, "", ir) }
    /PROGRAM TOTALS/ { total = ir }
    # Caller lines ("<") come before the function they call ("*"): what a dynamic_cast
    # spends in the type-name comparisons it calls.
    /^ *[0-9,]+ \([ 0-9.%]+\) +< / { if ($0 ~ /__do_dyncast|__dynamic_cast|__do_upcast/) cast += ir; next }
    /^ *[0-9,]+ \([ 0-9.%]+\) +\* / {
      if ($0 ~ /strcmp/) strcmpcast += cast
      else if ($0 ~ book) self += ir
      cast = 0
    }
    END { book = self + strcmpcast
          printf "Test-level frame bookkeeping: %.1f%% of the instructions of Engine::Frame (%d of %d over the golden run; target < 25%%).\n", 100 * book / total, book, total }'
fi
