#!/usr/bin/env bash
# Cross-builds the engine and its tests for 64-bit ARM (where the kernels run on NEON) with
# Debian's cross compiler and runs the tests under qemu's user-mode emulator. Installs what
# it needs first, only when something is missing: the arm64 architecture for dpkg, the cross
# compiler, qemu, and the arm64 builds of the libraries the engine and its tests link.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build}/aarch64"
jobs="${KORVANE_JOBS:-$(nproc)}"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

packages=(g++-aarch64-linux-gnu qemu-user libhwy-dev:arm64 libgtest-dev:arm64)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_PLUGIN=OFF -DKORVANE_BUILD_TESTS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
cmake --build "$build" --target korvane_engine_tests -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
