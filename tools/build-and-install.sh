#!/usr/bin/env bash
# Builds Korvane in Release and installs the VST3, the LV2 and the Standalone
# app for the current user.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build/release}"
jobs="${KORVANE_JOBS:-$(nproc)}"

bash "$root/tools/install-dependencies.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$build" --target Korvane_VST3 Korvane_LV2 Korvane_Standalone korvane-render -j "$jobs"

artefacts="$build/Korvane_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
app_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$app_dir"

rm -rf "$vst3_dir/Korvane - Ondrel.vst3" "$lv2_dir/Korvane - Ondrel.lv2"
cp -R "$artefacts/VST3/Korvane - Ondrel.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Korvane - Ondrel.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Korvane - Ondrel" "$app_dir/korvane"
install -m 755 "$build/tools/render/korvane-render" "$app_dir/korvane-render"

echo
echo "Installed:"
echo "  VST3:       $vst3_dir/Korvane - Ondrel.vst3"
echo "  LV2:        $lv2_dir/Korvane - Ondrel.lv2"
echo "  Standalone: $app_dir/korvane"
echo "  Renderer:   $app_dir/korvane-render"

# Hear it without a DAW: a generated drum-and-bass pattern through the effect,
# with a deeper, faster wobble than the defaults and a steeper tone filter.
demo_dir="${KORVANE_DEMO_DIR:-$HOME/korvane-demo}"
mkdir -p "$demo_dir"
"$app_dir/korvane-render" --demo "$demo_dir/demo-input.wav"
"$app_dir/korvane-render" "$demo_dir/demo-input.wav" "$demo_dir/demo-output.wav" \
    --set MAINLag=0.6 --set MAINMix=0.6 --set LFOSpeed=0.45 --set MODLfo=0.7 \
    --set TONESlope="24 dB/oct" --set TONEFreq=0.55 --set TONEColor=0.2 --set TONEQ=0.4 \
    --plot "$demo_dir/demo-plot.png"
echo
echo "Demo rendered through the installed engine:"
echo "  input:  $demo_dir/demo-input.wav"
echo "  output: $demo_dir/demo-output.wav"
echo "  plot:   $demo_dir/demo-plot.png (input, output and the lag's delay time)"
