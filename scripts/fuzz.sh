#!/usr/bin/env bash
# Fuzzes scene and prefab loading and input-script parsing with libFuzzer (clang, with
# the address and undefined-behaviour sanitizers), both targets at once, for a bounded
# time each: 60 seconds unless told otherwise. Then the small readers (the settings
# file, the build list, the materials file, sound recipes, --watch values and the
# command-line options), two at a time, a third of that time each: their inputs are
# small and their code short, so they cover it sooner.
#
#   scripts/fuzz.sh            # the CI run, about two minutes
#   scripts/fuzz.sh 1800       # a longer run: half an hour per large target
#
# Each target starts from the shipped files (scenes and prefabs; input scripts; the
# file a small reader reads), its hand-written seeds in fuzz/seeds/<target>/ and the
# kept reproducers in fuzz/regressions/<target>/. Its growing corpus stays in
# build/fuzz/corpus/<target>/ between runs. A crash, leak or timeout stops the run with
# status 1 and leaves the input in build/fuzz/findings/<target>/; once fixed, copy it into
# fuzz/regressions/<target>/ under a name that says what it was, so the normal test run
# replays it for ever.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)} # JOBS=N: compile N at a time (default: every core)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

run_target() {
    local target=$1 time=$2
    shift 2
    local seeds=build/fuzz/seeds/$target-${time}s corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$findings" build/fuzz/logs
    local kept=()
    [ -d fuzz/regressions/"$target" ] && kept=(fuzz/regressions/"$target")
    for file in "$@"; do cp "$file" "$seeds/$(echo "$file" | tr / _)"; done
    # -max_len keeps mutations fast: the largest shipped scene is far below it; the deep
    # reproducers above it are replayed whole by the regression test instead.
    build/fuzz/fuzz/fuzz_"$target" -max_total_time="$time" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" "${kept[@]}" \
        > "build/fuzz/logs/$target-${time}s.log" 2>&1
}

status=0
# Waits for the named runs ("target:pid:time ...") and reports each.
report() {
    for triple in "$@"; do
        local target=${triple%%:*} rest=${triple#*:}
        local pid=${rest%%:*} time=${rest#*:}
        if wait "$pid"; then
            echo "fuzz $target: ${time}s, no crash, leak or timeout ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/logs/$target-${time}s.log" | grep -o '[0-9]*$') inputs)"
        else
            status=1
            echo "fuzz $target: FAILED; the log is build/fuzz/logs/$target-${time}s.log, the input in build/fuzz/findings/$target/"
            grep -E "ERROR|SUMMARY|Test unit written" "build/fuzz/logs/$target-${time}s.log" | head -n 20 || true
        fi
    done
}

shopt -s globstar nullglob
run_target scene_loading "$seconds" assets/scenes/*.json assets/prefabs/*.json tests/data/**/*.json &
scene_pid=$!
run_target input_script "$seconds" tests/data/**/*.txt &
script_pid=$!
report "scene_loading:$scene_pid:$seconds" "input_script:$script_pid:$seconds"

small=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
pairs=("settings_file: build_list:assets/build.json" "materials:assets/materials.json sound_recipes:assets/sounds.json"
       "watch_spec: options:")
for pair in "${pairs[@]}"; do
    runs=()
    for entry in $pair; do
        target=${entry%%:*} shipped=${entry#*:}
        run_target "$target" "$small" fuzz/seeds/"$target"/* $shipped &
        runs+=("$target:$!:$small")
    done
    report "${runs[@]}"
done
exit $status
