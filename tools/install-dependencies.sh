#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvane need, only when
# some are missing, so a second run costs nothing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git ccache python3
    juce-modules-source libfontconfig1-dev
    libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
    fonts-dejavu-core fontconfig-config
    lilv-utils xvfb xauth
    # The plug-in validators (tools/validators; pluginval hosts LADSPA too) and the
    # fuzz targets (tools/fuzz.sh).
    lv2-dev sordi ladspa-sdk clang-14 libfuzzer-14-dev
)

# Node.js regenerates the editor's pictures for the test that checks them. Any
# Node.js will do; Debian's is installed only where there is none at all, since a
# Node.js from elsewhere brings its own npm that Debian's npm would clash with.
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
    packages+=(nodejs npm)
fi

# tools/build-deb.sh (--deb) also builds and checks a Debian package.
if [[ " $* " == *" --deb "* ]]; then
    packages+=(dpkg-dev lintian desktop-file-utils)
fi

# The peer benchmark (--peers, benchmarks/PeerChainBenchmark.cpp) times Korvane beside
# these effects, as Debian ships them.
if [[ " $* " == *" --peers "* ]]; then
    packages+=(mda-lv2 guitarix-lv2 zynaddsubfx-lv2 calf-plugins)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
