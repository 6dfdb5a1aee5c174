#!/usr/bin/env bash
# Builds Korvane in Release and installs the VST3 with its factory presets, the
# LV2 (its presets are inside the bundle) and the Standalone app for the current user.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build/release}"
jobs="${KORVANE_JOBS:-$(nproc)}"

bash "$root/tools/install-dependencies.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$build" --target Korvane_VST3 Korvane_LV2 Korvane_Standalone korvane-render -j "$jobs"

artefacts="$build/Korvane_artefacts/Release"
vst3_dir="$HOME/.vst3"
# Where VST3 hosts look for a user's presets: presets/<company>/<plug-in name>.
vst3_preset_dir="$vst3_dir/presets/Vobrak/Korvane - Ondrel"
lv2_dir="$HOME/.lv2"
app_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$app_dir"

rm -rf "$vst3_dir/Korvane - Ondrel.vst3" "$lv2_dir/Korvane - Ondrel.lv2"
cp -R "$artefacts/VST3/Korvane - Ondrel.vst3" "$vst3_dir/"
rm -rf "$vst3_preset_dir"
mkdir -p "$vst3_preset_dir"
cp "$build/Korvane_artefacts/VST3 Presets/"*.vstpreset "$vst3_preset_dir/"
cp -R "$artefacts/LV2/Korvane - Ondrel.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Korvane - Ondrel" "$app_dir/korvane"
install -m 755 "$build/tools/render/korvane-render" "$app_dir/korvane-render"

echo
echo "Installed:"
echo "  VST3:       $vst3_dir/Korvane - Ondrel.vst3"
echo "  Presets:    $vst3_preset_dir ($(ls "$vst3_preset_dir" | wc -l) factory presets; the LV2 carries the same)"
echo "  LV2:        $lv2_dir/Korvane - Ondrel.lv2"
echo "  Standalone: $app_dir/korvane"
echo "  Renderer:   $app_dir/korvane-render"

# Hear it without a DAW: a generated drum-and-bass pattern through the effect,
# with the factory preset whose wobble and tone filter show most at once.
demo_dir="${KORVANE_DEMO_DIR:-$HOME/korvane-demo}"
mkdir -p "$demo_dir"
"$app_dir/korvane-render" --demo "$demo_dir/demo-input.wav"
demo_preset="Resonant Wobble"
"$app_dir/korvane-render" "$demo_dir/demo-input.wav" "$demo_dir/demo-output.wav" \
    --preset "$demo_preset" --plot "$demo_dir/demo-plot.png"
echo
echo "Demo rendered through the installed engine with the preset \"$demo_preset\":"
echo "  input:  $demo_dir/demo-input.wav"
echo "  output: $demo_dir/demo-output.wav"
echo "  plot:   $demo_dir/demo-plot.png (input, output and the lag's delay time)"
