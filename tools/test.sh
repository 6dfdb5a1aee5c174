#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test with ctest.
# Runs headless: nothing here needs a display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build/test}"
jobs="${KORVANE_JOBS:-$(nproc)}"

bash "$root/tools/install-dependencies.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
