#!/usr/bin/env bash
# Fuzzes scene and prefab loading and input-script parsing with libFuzzer (clang, with
# the address and undefined-behaviour sanitizers), both targets at once, for a bounded
# time each: 60 seconds unless told otherwise.
#
#   scripts/fuzz.sh            # the CI run, about a minute
#   scripts/fuzz.sh 1800       # a longer run: half an hour per target
#
# Each target starts from the shipped files (scenes and prefabs; input scripts) and the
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
    local target=$1
    shift
    local seeds=build/fuzz/seeds/$target-${seconds}s corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$findings" build/fuzz/logs
    for file in "$@"; do cp "$file" "$seeds/$(echo "$file" | tr / _)"; done
    # -max_len keeps mutations fast: the largest shipped scene is far below it; the deep
    # reproducers above it are replayed whole by the regression test instead.
    build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" fuzz/regressions/"$target" \
        > "build/fuzz/logs/$target-${seconds}s.log" 2>&1
}

shopt -s globstar nullglob
run_target scene_loading assets/scenes/*.json assets/prefabs/*.json tests/data/**/*.json &
scene_pid=$!
run_target input_script tests/data/**/*.txt &
script_pid=$!

status=0
for pair in "scene_loading:$scene_pid" "input_script:$script_pid"; do
    target=${pair%%:*}
    if wait "${pair##*:}"; then
        echo "fuzz $target: ${seconds}s, no crash, leak or timeout ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/logs/$target-${seconds}s.log" | grep -o '[0-9]*$') inputs)"
    else
        status=1
        echo "fuzz $target: FAILED; the log is build/fuzz/logs/$target-${seconds}s.log, the input in build/fuzz/findings/$target/"
        grep -E "ERROR|SUMMARY|Test unit written" "build/fuzz/logs/$target-${seconds}s.log" | head -n 20 || true
    fi
done
exit $status
