#!/usr/bin/env bash
# Runs the validators on the plug-ins of one build (a build directory of the
# Release suite): pluginval at its highest strictness over a matrix of sample rates
# and block sizes under a virtual display, Steinberg's validator in its extensive
# mode on the VST3, lv2_validate on the LV2 bundle, and the host-level suite's CLAP
# host on the CLAP where the build has one. Fails on any failure and on
# any JUCE assertion that pluginval's hosting code logs. Each check says how long it
# took. KORVANE_PLUGINVAL_SEED changes pluginval's random seed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
artefacts="$build/Korvane_artefacts/Release"
vst3="$artefacts/VST3/Korvane - Ondrel.vst3"
lv2="$artefacts/LV2/Korvane - Ondrel.lv2"
clap="$artefacts/CLAP/Korvane - Ondrel.clap"
logs="$build/validation"
mkdir -p "$logs"

seed="${KORVANE_PLUGINVAL_SEED:-24601}"

# timed NAME COMMAND...: runs the command with its output in logs/NAME.log and on
# the terminal, and says how long it took.
timed() {
    local name="$1"; shift
    local started=$SECONDS status=0
    "$@" 2>&1 | tee "$logs/$name.log" || status=$?
    echo "== $name: $((SECONDS - started)) s, exit code $status"
    return "$status"
}

run_pluginval() {
    local pluginval
    pluginval="$(bash "$root/tools/validators/build.sh" pluginval)" || return 1
    [ -n "$pluginval" ] || return 0
    echo "== pluginval on $vst3 (strictness 10, random seed $seed)"
    # pluginval opens the editor in its tests, hence the virtual display.
    timed pluginval xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
        "$pluginval" --strictness-level 10 --random-seed "$seed" \
        --sample-rates 44100,48000,96000,192000 --block-sizes 1,64,512,4096 \
        --timeout-ms 600000 --validate "$vst3" || return 1
    echo "== pluginval: $(grep -c '^Completed tests in' "$logs/pluginval.log") test groups completed," \
         "$(grep -c '^!!! ' "$logs/pluginval.log" || true) failed checks"
    # An assertion in the hosting code only logs, it does not fail a test; any but
    # those listed with their reason in pluginval-known.txt fails the run.
    local known assertions
    known="$(grep -v -E '^(#|$)' "$root/tools/validators/pluginval-known.txt" | sed 's/^/in /; s/$/$/')"
    assertions="$(grep -o "JUCE Assertion failure in [A-Za-z0-9_.]*:[0-9]*" "$logs/pluginval.log" | sort | uniq -c || true)"
    [ -z "$assertions" ] || echo "== pluginval: JUCE assertions logged:"$'\n'"$assertions"
    # Not grep -q: leaving at the first line would kill the writer with SIGPIPE, and
    # pipefail would then read a found assertion as none.
    if echo "$assertions" | grep "JUCE Assertion" | grep -v -E -e "$known" > /dev/null; then
        echo "== pluginval: the assertions above are not among the known ones (tools/validators/pluginval-known.txt)"
        return 1
    fi
}

run_vst3_validator() {
    local validator
    validator="$(bash "$root/tools/validators/build.sh" vst3)" || return 1
    [ -n "$validator" ] || return 0
    echo "== Steinberg's validator, extensive, on $vst3"
    timed vst3-validator "$validator" -e "$vst3"
}

run_lv2_validate() {
    echo "== lv2_validate on $lv2"
    timed lv2_validate bash "$root/tools/validators/lv2-validate.sh" "$lv2"
}

# Debian has no CLAP validator; the host-level suite's own CLAP host drives the
# CLAP as a host would and checks it against the VST3 (tests/host/clap).
run_clap_host() {
    if [ ! -f "$clap" ]; then
        echo "== No CLAP in $build: its checks are skipped"
        return 0
    fi
    echo "== The CLAP host checks on $clap"
    timed clap-host "$build/tests/korvane_host_tests_artefacts/Release/korvane_host_tests" \
        --gtest_filter='ClapHost.*' --gtest_brief=1
}

# Every check runs, so one failure does not hide another.
failed=()
for check in run_pluginval run_vst3_validator run_lv2_validate run_clap_host; do
    "$check" || failed+=("$check")
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "== Validation of $build failed: ${failed[*]}"
    exit 1
fi
