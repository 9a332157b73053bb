#!/usr/bin/env bash
# Runs the engine benchmarks of the release build and prints the table of ratios that
# docs/performance.md shows, then the frame, whole-run, load, allocation and
# bookkeeping figures of the test level and of every level of the build list. Each benchmark runs pinned to one core (CORE, default 2)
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
for b in bench/bench_bus bench/bench_bus_counted bench/bench_triggers bench/bench_routines bench/bench_routines_counted \
  bench/bench_frame bench/bench_load bench/grow_level emberlane; do
  [ -x "$bin/$b" ] || { echo "bench-table: $bin/$b is missing; run: cmake --workflow --preset release" >&2; exit 2; }
done
load0=$(cut -d' ' -f1-3 /proc/loadavg)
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
# The bus and routine programs time on the plain allocator; their _counted twins give
# the allocation counts, once each (a count does not depend on the load).
run bench_bus
run bench_triggers
run bench_routines
run bench_frame
run bench_load
reps=1 run bench_bus_counted
reps=1 run bench_routines_counted
echo "load average at the start of the run: $load0" >&2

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
row "connect + disconnect ($(counter bench_bus_counted BM_BusConnectDisconnect allocs) allocations)" \
  "$(ns bench_bus BM_BusConnectDisconnect)" "vector push + erase" "$(ns bench_bus BM_PlainVectorPushErase)" "<= 3x"
row "connect + disconnect" "$(ns bench_bus BM_BusConnectDisconnect)" \
  "Boost.Signals2 ($(counter bench_bus_counted BM_BoostConnectDisconnect allocs) allocations)" "$(ns bench_bus BM_BoostConnectDisconnect)" "-"
row "one frame of 1,024 routines waiting a frame" "$(ns bench_routines BM_RoutinesWaitingAFrame)" \
  "virtual state machine" "$(ns bench_routines BM_StateMachineWaitingAFrame)" "<= 2x"
row "routine start + 3 steps + end" "$(ns bench_routines BM_RoutineStartThreeStepsEnd)" \
  "virtual state machine" "$(ns bench_routines BM_StateMachineStartThreeStepsEnd)" "<= 1.5x"
printf '| %s | %s / %s | %s: %s / %s | - | %s |\n' "allocations per iteration after warm-up (waiting frame / start + 3 steps + end)" \
  "$(counter bench_routines_counted BM_RoutinesWaitingAFrame allocs_per_iter)" "$(counter bench_routines_counted BM_RoutineStartThreeStepsEnd allocs_per_iter)" \
  "virtual state machine" "$(counter bench_routines_counted BM_StateMachineWaitingAFrame allocs_per_iter)" \
  "$(counter bench_routines_counted BM_StateMachineStartThreeStepsEnd allocs_per_iter)" "0"
for s in 100 1000 10000; do
  for m in 1 4; do
    peer="btDbvtBroadphase, optimized"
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
awk -v r="$(counter bench_frame BM_WholeTestLevel simulated_s_per_wall_s)" \
  'BEGIN { printf "Whole test level in bench_frame (BM_WholeTestLevel, load included, CPU time): %.0fx real time (target >= 1,000x).\n", r }'
echo

# Every level as the runner plays it: the test level with its golden script, and each
# level of the build list with the script its autopilot plays (made here, so it is the
# one the levels play now). Per level: the running frame in bench_frame, the whole run
# and the load alone in `emberlane sim` (process start included, fastest of five), what
# `sim --stats` reports, and where the frame's instructions go (callgrind).
levels=$(awk '/"scenes"/ { inside = 1 } inside { n += gsub(/\.json"/, "") } END { print n - 1 }' assets/build.json)
runs=("test level" $(seq 1 "$levels"))
sim_args() { # run name: the sim arguments of its scripted run
  if [ "$1" = "test level" ]; then
    echo --scene assets/scenes/test_level.json --input tests/data/test_level/to_the_end.txt --seconds 40 --seed 3 --memory-settings
  else
    sed -n 's/^# Replay: [^ ]* sim //p' "$out/level$1.txt" | sed "s|SCRIPT|$out/level$1.txt|"
  fi
}
for n in $(seq 1 "$levels"); do
  "$bin/emberlane" autoplay --level "$n" --script "$out/level$n.txt" >/dev/null 2>&1 ||
    { echo "bench-table: the autopilot did not win level $n" >&2; exit 1; }
done
TIMEFORMAT='%R %U %S'
pick() { sort -n | awk -v stat="$stat" '{ v[NR] = $1 } END { print stat == "min" ? v[1] : v[int((NR + 1) / 2)] }'; }
timed() { # file, then the command: wall and CPU seconds of five runs, interleaved by the caller
  local f=$1
  shift
  { time taskset -c "$core" "$@" >/dev/null 2>&1; } 2>>"$f"
}
for _ in 1 2 3 4 5; do
  for r in "${runs[@]}"; do
    key=${r// /_}
    read -ra a <<<"$(sim_args "$r")"
    timed "$out/run_$key" "$bin/emberlane" sim "${a[@]}"
    # The load alone: no frame at all.
    load=()
    skip=0
    for x in "${a[@]}"; do
      if [ $skip = 1 ]; then skip=0; continue; fi
      case "$x" in --seconds | --input) skip=1 ;; *) load+=("$x") ;; esac
    done
    timed "$out/load_$key" "$bin/emberlane" sim "${load[@]}" --seconds 0
  done
done

# Where a frame's instructions go (callgrind counts instructions, not time). Only the
# instructions inside Engine::Frame are collected (scene loading is left out), and the
# engine's bookkeeping is the self cost of what the engine does around the game's own
# work: the frame loop and its service lookup, the scene's passes and frame lists,
# activity in the hierarchy and activation, the empty base hooks, the camera brain's rig
# choice, the routine scheduler (not the routines' bodies), signal emission (not the
# handlers), the trigger broad phase and contact lists (not the narrow-phase tests or the
# shapes), the UI pointer's walk, every dynamic_cast with the type-name comparisons
# it makes, and a particle effect's late-update call itself (its simulation and
# emission count as work). Game logic, physics narrow phase, particles, cameras'
# pipelines and the renderer count as work.
book='ember::Engine::(Frame|Current)\(|ember::Scene::|ember::FrameList::|ember::GameObject::(ActiveInHierarchy|ComputeActivity|ForgetActivity|HierarchyChanged|HierarchyActiveChanged|SetActive)\(|ember::Component::(Start|Update|LateUpdate|IsActiveAndEnabled|SetEnabled)\(|ember::ParticleEffect::LateUpdate\(|ember::CameraBrain::ChooseLive|ember::CameraRigs::|ember::RoutineScheduler::|ember::Signal<.*>::Emit\(|ember::SubscriptionBag::|ember::Physics::(Step|Impl::)|ember::UiPointer::|__dynamic_cast|__do_dyncast|__do_upcast|__si_class_type_info|__vmi_class_type_info|__class_type_info'
bookkeeping() { # run name: "percent instructions-per-frame"
  local key=${1// /_}
  read -ra a <<<"$(sim_args "$1")"
  valgrind --tool=callgrind --toggle-collect='ember::Engine::Frame(float)' --callgrind-out-file="$out/cg_$key" \
    "$bin/emberlane" sim "${a[@]}" >/dev/null 2>&1
  local frames
  frames=$(awk -v s="$(printf '%s\n' "${a[@]}" | awk 'p { print; exit } /^--seconds$/ { p = 1 }')" 'BEGIN { printf "%d", s / 0.02 + 0.5 }')
  callgrind_annotate --tree=caller "$out/cg_$key" 2>/dev/null | awk -v book="$book" -v frames="$frames" '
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
    END { printf "%.1f %d\n", 100 * (self + strcmpcast) / total, total / frames }'
}

echo "| level | running frame (bench_frame) | allocations in running frames (bench_frame / sim --stats) | frame CPU p50 / p95 / p99 (sim --stats) | whole run in sim | load in sim, process start included | load in the game (bench_load) | frame instructions | bookkeeping |"
echo "|---|---|---|---|---|---|---|---|---|"
for r in "${runs[@]}"; do
  key=${r// /_}
  if [ "$r" = "test level" ]; then bench=BM_TestLevelFrame; else bench=BM_LevelFrame/$r; fi
  read -ra a <<<"$(sim_args "$r")"
  stats=$("$bin/emberlane" sim "${a[@]}" --stats | tail -1)
  field() { sed -n "s/.*\"$1\":\\([0-9.]*\\).*/\\1/p" <<<"$stats"; }
  cg="not measured (no valgrind)"
  if command -v valgrind >/dev/null; then
    read -r pct ipf <<<"$(bookkeeping "$r")"
    cg="$ipf | $pct %"
  else
    cg="$cg | $cg"
  fi
  wall=$(awk '{ print $1 }' "$out/run_$key" | pick)
  lwall=$(awk '{ print $1 }' "$out/load_$key" | pick)
  secs=$(printf '%s\n' "${a[@]}" | awk 'p { print; exit } /^--seconds$/ { p = 1 }')
  inload="-"
  [ "$r" != "test level" ] && inload=$(awk -v t="$(ns bench_load "BM_LoadLevel/$r")" 'BEGIN { printf "%.1f ms", t / 1e6 }')
  awk -v r="$r" -v t="$(ns bench_frame "$bench")" -v ab="$(counter bench_frame "$bench" allocs)" -v as="$(field allocations)" \
      -v p50="$(field p50)" -v p95="$(field p95)" -v p99="$(field p99)" -v w="$wall" -v s="$secs" -v l="$lwall" -v il="$inload" -v cg="$cg" '
    BEGIN { printf "| %s | %.1f us | %d / %d | %.1f / %.1f / %.1f us | %.1f ms, %.0fx real time | %.1f ms | %s | %s |\n",
                   r, t / 1000, ab, as, p50 * 1000, p95 * 1000, p99 * 1000, w * 1000, s / w, l * 1000, il, cg }'
done

# Loading as a level grows: level 8 with its 100 obstacles, lanterns and coins copied 1,
# 10 and 100 times beside the track (bench/GrownLevel.hpp), loaded by `emberlane sim
# --seconds 0` (process start, the sounds' rendering and the exit included; CPU time,
# fastest of five, interleaved) and in the game (bench_load: the load alone, the
# previous copy's teardown included).
echo
echo "| level 8 with its obstacles, lanterns and coins | load in sim, process start included (CPU) | load in the game (bench_load) |"
echo "|---|---|---|"
for c in 1 10 100; do "$bin/bench/grow_level" assets/scenes/level8.json "$c" >"$out/grown$c.json"; done
for _ in 1 2 3 4 5; do
  for c in 1 10 100; do
    timed "$out/grown_$c" "$bin/emberlane" sim --scene "$out/grown$c.json" --seed 1 --seconds 0 --memory-settings
  done
done
cpu() { awk '{ print $2 + $3 }' "$out/grown_$1" | pick; }
for c in 1 10 100; do
  items="as it is"
  [ "$c" = 10 ] && items="10 times"
  [ "$c" = 100 ] && items="100 times"
  awk -v n="$items" -v p="$(cpu $c)" -v g="$(ns bench_load "BM_LoadGrown/$c")" \
    'BEGIN { printf "| %s | %.1f ms | %.1f ms |\n", n, p * 1000, g / 1e6 }'
done
awk -v p10="$(cpu 10)" -v p100="$(cpu 100)" -v g10="$(ns bench_load BM_LoadGrown/10)" -v g100="$(ns bench_load BM_LoadGrown/100)" \
  'BEGIN { printf "| 100 times / 10 times | %.1fx (target <= 10x) | %.1fx |\n", p100 / p10, g100 / g10 }'

echo "load average at the end of the run: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
