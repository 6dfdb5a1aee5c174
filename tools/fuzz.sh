#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from its committed
# seed corpus. Fails on any crash, sanitizer report, leak or timeout; libFuzzer
# then leaves the input that did it as crash-*, leak-* or timeout-* in the build's
# fuzz-findings folder. KORVANE_FUZZ_SECONDS sets each target's time (60 s).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build}/fuzz"
jobs="${KORVANE_JOBS:-$(nproc)}"
seconds="${KORVANE_FUZZ_SECONDS:-60}"
seeds="$root/tests/fuzz/corpus"

# One build directory for every target, lightly optimised as the sanitizer stages are,
# with line tables only: enough for a finding's stack to name files and lines.
started=$SECONDS
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DKORVANE_SANITIZE=fuzzer -DKORVANE_BUILD_FUZZERS=ON -DKORVANE_BUILD_TESTS=OFF > "$build.configure.log" \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target korvane_fuzzers -j "$jobs"
echo "== Fuzz targets built in $((SECONDS - started)) s"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"

findings="$build/fuzz-findings"
rm -rf "$findings"
mkdir -p "$findings"

# fuzz TARGET SEED-DIR...: new inputs go to a corpus in the build tree (kept between
# local runs, so each run goes further), the committed seeds are only read.
fuzz() {
    local target="$1"; shift
    local corpus="$build/corpus/$target" log="$build/$target.log"
    mkdir -p "$corpus"
    echo "== $target for $seconds s"
    local status=0
    "$build/tests/fuzz/$target" "$corpus" "$@" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" > "$log" 2>&1 || status=$?
    # The last status line names the executions and the coverage reached.
    grep -E "^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -60 "$log"
        echo "== $target failed (exit code $status); the input is in $findings"
        return "$status"
    fi
}

# The preset table's seed is the real table, read where it is written.
preset_seed="$build/seed-preset-table"
mkdir -p "$preset_seed"
cp "$root/presets/factory-presets.txt" "$preset_seed/"

fuzz korvane_fuzz_state "$seeds/state" "$root/tests/processor/fixtures"
fuzz korvane_fuzz_preset_table "$seeds/preset-table" "$preset_seed" "$root/tests/presets/fixtures"
fuzz korvane_fuzz_render_arguments "$seeds/render-arguments" -dict="$seeds/render-arguments.dict"
