#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test with ctest,
# runs the Release suite again built against JUCE 8 where a JUCE 8 tree is beside
# the project, runs the plug-in validators on the plug-ins of both builds, runs the
# engine tests cross-built for aarch64 under qemu, then runs the whole suite under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer, and
# last the fuzz targets. Runs headless: pluginval gets a virtual display of its own.
# KORVANE_AARCH64=0 skips the aarch64 run, KORVANE_SANITIZERS=0 the sanitizer runs,
# KORVANE_VALIDATORS=0 the validators, KORVANE_FUZZ=0 the fuzz targets;
# KORVANE_JUCE8_DIR names another JUCE 8 tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${KORVANE_BUILD_DIR:-$root/build}"
jobs="${KORVANE_JOBS:-$(nproc)}"

bash "$root/tools/install-dependencies.sh"

# The asset generator's packages, for the test that regenerates the pictures; without
# them that test reports itself skipped.
(cd "$root/tools/assets" && npm ci --no-audit --no-fund --loglevel=error) \
    || echo "== npm ci failed in tools/assets: the pictures cannot be regenerated and their check is skipped"

run_suite() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=ON "$@"
}

echo "== Release build and tests"
run_suite "$build_root/test"
cmake --build "$build_root/test" -j "$jobs"
ctest --test-dir "$build_root/test" --output-on-failure -j "$jobs"

# The Debian package and the per-user install and uninstall, checked on that Release
# build (tools/test-deb.sh); KORVANE_DEB=0 skips them.
if [ "${KORVANE_DEB:-1}" != "0" ]; then
    echo "== Debian package and per-user install"
    KORVANE_BUILD_DIR="$build_root/test" KORVANE_JOBS="$jobs" bash "$root/tools/test-deb.sh"
fi

juce8="${KORVANE_JUCE8_DIR:-$root/../shared/juce-8.0.12}"
if [ -f "$juce8/modules/juce_core/juce_core.h" ]; then
    juce8="$(cd "$juce8" && pwd)"
    echo "== Release build and tests against JUCE 8 in $juce8"
    run_suite "$build_root/test-juce8" -DKORVANE_JUCE_SOURCE_DIR="$juce8"
    cmake --build "$build_root/test-juce8" -j "$jobs"
    ctest --test-dir "$build_root/test-juce8" --output-on-failure -j "$jobs"
else
    echo "== No JUCE 8 tree at $juce8: the JUCE 8 build and tests are skipped"
fi

# The validators that plug-in makers trust, on the plug-ins of each build above
# (tools/validators/validate.sh lists the checks).
if [ "${KORVANE_VALIDATORS:-1}" != "0" ]; then
    validated=("$build_root/test")
    [ -f "$juce8/modules/juce_core/juce_core.h" ] && validated+=("$build_root/test-juce8")
    for build in "${validated[@]}"; do
        echo "== Validators on the plug-ins of $build"
        KORVANE_JOBS="$jobs" bash "$root/tools/validators/validate.sh" "$build"
    done
fi

# The engine and its tests on 64-bit ARM: cross-built, run under qemu.
if [ "${KORVANE_AARCH64:-1}" != "0" ]; then
    echo "== Engine tests on aarch64 (NEON) under qemu"
    KORVANE_BUILD_DIR="$build_root" KORVANE_JOBS="$jobs" bash "$root/tools/test-aarch64.sh"
fi

if [ "${KORVANE_SANITIZERS:-1}" != "0" ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"
    export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/sanitizers/tsan.supp:print_suppressions=0"

    for sanitizer in address thread; do
        echo "== Tests under the $sanitizer sanitizer"
        # Optimised only lightly (JUCE's Release flags would add -O3), and JUCE's module
        # sources not at all (cmake/JuceSetup.cmake): instrumented, they are most of a
        # cold build.
        run_suite "$build_root/test-$sanitizer" -DKORVANE_SANITIZE="$sanitizer" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
        cmake --build "$build_root/test-$sanitizer" --target korvane_all_tests -j "$jobs"
        ctest --test-dir "$build_root/test-$sanitizer" --output-on-failure -j "$jobs"
    done
fi

# Every input that comes from outside, fuzzed for a bounded time (tools/fuzz.sh).
if [ "${KORVANE_FUZZ:-1}" != "0" ]; then
    echo "== Fuzz targets"
    KORVANE_BUILD_DIR="$build_root" KORVANE_JOBS="$jobs" bash "$root/tools/fuzz.sh"
fi
