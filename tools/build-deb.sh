#!/usr/bin/env bash
# Builds the Debian package korvane_<version>_<arch>.deb from a Release build: the VST3,
# LV2 and (where the build has it) CLAP plug-ins in the system-wide folders that hosts
# scan, the factory presets, the Standalone app with its menu entry and icon,
# korvane-render, their manual pages, the copyright and a changelog. The package's
# dependencies are computed from its binaries. Ends by checking the package with lintian
# and its menu entry with desktop-file-validate.
#
#   bash tools/build-deb.sh
#   sudo apt install ./build/deb/korvane_<version>_<arch>.deb
#
# KORVANE_BUILD_DIR: the Release build to package (default build/release, the one the
# main command builds; tools/test.sh passes its build/test, so nothing compiles twice).
# KORVANE_DEB_DIR: where the package goes (default build/deb).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build/release}"
out_dir="${KORVANE_DEB_DIR:-$root/build/deb}"
jobs="${KORVANE_JOBS:-$(nproc)}"

product="Korvane - Ondrel"
company="Vobrak"

bash "$root/tools/install-dependencies.sh" --deb

fail() { echo "build-deb: $*" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ "$(cached CMAKE_BUILD_TYPE)" = "Release" ] || fail "$build is not a Release build"
[ -z "$(cached KORVANE_SANITIZE)" ] || fail "$build is a sanitizer build"
# The copyright file names the licences of Debian's JUCE 7; a JUCE 8 build is AGPLv3.
[ -z "$(cached KORVANE_JUCE_SOURCE_DIR)" ] || fail "$build is built against another JUCE than Debian's"

targets=(Korvane_VST3 Korvane_LV2 Korvane_Standalone korvane-render korvane-manual-pages)
with_clap=0
# grep reads the whole list: with -q it would stop early, and the broken pipe fail the test.
if cmake --build "$build" --target help | grep -w Korvane_CLAP > /dev/null; then
    with_clap=1
    targets+=(Korvane_CLAP)
fi
cmake --build "$build" --target "${targets[@]}" -j "$jobs"

version="$(head -n 1 "$root/VERSION")"
arch="$(dpkg --print-architecture)"
revision="$(sed -n 's/.*KORVANE_SOURCE_REVISION "\(.*\)"/\1/p' "$build/generated/KorvaneBuildInfo.h")"
# Dates in the package (manual pages, changelog, file times) are the commit's, so the
# same commit builds the same package.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps expects a package's files in debian/<package>, beside debian/control.
stage="$work/debian/korvane"
artefacts="$build/Korvane_artefacts/Release"

echo "== Staging korvane $version ($arch) from $build"
install -d "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/bin" \
    "$stage/usr/share/vst3/presets/$company/$product" "$stage/usr/share/applications" \
    "$stage/usr/share/icons/hicolor/scalable/apps" "$stage/usr/share/man/man1" "$stage/usr/share/doc/korvane"
cp -R "$artefacts/VST3/$product.vst3" "$stage/usr/lib/vst3/"
cp -R "$artefacts/LV2/$product.lv2" "$stage/usr/lib/lv2/"
if [ "$with_clap" = 1 ]; then
    install -d "$stage/usr/lib/clap"
    cp "$artefacts/CLAP/$product.clap" "$stage/usr/lib/clap/"
fi
cp "$build/Korvane_artefacts/VST3 Presets/"*.vstpreset "$stage/usr/share/vst3/presets/$company/$product/"
cp "$artefacts/Standalone/$product" "$stage/usr/bin/korvane"
cp "$build/tools/render/korvane-render" "$stage/usr/bin/korvane-render"
cp "$root/assets/desktop/korvane.desktop" "$stage/usr/share/applications/korvane.desktop"
cp "$root/assets/svg/appIcon.svg" "$stage/usr/share/icons/hicolor/scalable/apps/korvane.svg"

manual_options=()
[ "$with_clap" = 1 ] && manual_options+=(--with-clap)
"$build/tools/render/korvane-manual-pages" "$work/man" "${manual_options[@]}"
for page in korvane.1 korvane-render.1; do
    gzip -9n < "$work/man/$page" > "$stage/usr/share/man/man1/$page.gz"
done

# The copyright: Korvane's, then what is compiled in from elsewhere (tools/deb/copyright
# says what and where from), then the font's licence from the font's own folder.
{
    cat "$root/tools/deb/copyright"
    if [ "$with_clap" = 1 ]; then
        echo
        cat "$root/tools/deb/copyright-clap"
    fi
    echo
    echo "License: OFL-1.1"
    sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$root/assets/fonts/OFL.txt"
} > "$stage/usr/share/doc/korvane/copyright"

formats="VST3 and LV2"
[ "$with_clap" = 1 ] && formats="VST3, LV2 and CLAP"
{
    echo "korvane ($version) stable; urgency=medium"
    echo
    echo "  * $product $version: the $formats plug-ins,"
    echo "    the Standalone app and korvane-render, built from source revision $revision."
    echo
    echo " -- $company <support@vobrak.audio>  $(date -R -u -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$stage/usr/share/doc/korvane/changelog.gz"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/"*

# Stripped as Debian's own packages are (dh_strip): the plug-ins keep only the symbols
# a host looks up.
elves=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | tr -d '\0')" = $'\x7fELF' ] && elves+=("$file")
done < <(find "$stage" -type f -print0 | sort -z)
for file in "${elves[@]}"; do
    case "$file" in
        "$stage/usr/bin/"*) strip --remove-section=.comment --remove-section=.note "$file" ;;
        *) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
    esac
done

echo "== Dependencies, from the binaries"
printf 'Source: korvane\n\nPackage: korvane\nArchitecture: any\n' > "$work/debian/control"
shlibdeps_arguments=()
for file in "${elves[@]}"; do shlibdeps_arguments+=("-e$file"); done
depends="$(cd "$work" && dpkg-shlibdeps -O "${shlibdeps_arguments[@]}" 2> "$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')" \
    || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

# JUCE opens the X11 libraries only when a window is shown, so no binary lists them as
# needed: they are the sonames the binaries name without needing them. Recommended, with
# the version that the library package's shlibs asks of its users; the plug-ins and the
# renderer process audio without them.
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
needed="$(for file in "${elves[@]}"; do readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | sort -u)"
opened="$(for file in "${elves[@]}"; do strings -a "$file" | grep -E '^lib[[:alnum:]_+-]+\.so\.[0-9]+$' || true; done \
    | sort -u | comm -23 - <(echo "$needed"))"
recommends=()
for soname in $opened; do
    # The filters read their whole input rather than leave at the first match: under
    # pipefail a writer cut off early dies of SIGPIPE, and ldconfig's listing outgrows
    # a pipe's buffer on a machine with many libraries.
    library="$(ldconfig -p | awk -v soname="$soname" -v dir="/$multiarch/" '!found && $1 == soname && index($NF, dir) { print $NF; found = 1 }')"
    [ -n "$library" ] || fail "the binaries open $soname, which is not installed here: install it and build again"
    package="$(dpkg-query -S "$(readlink -f "$library")" | awk -F: 'NR == 1 { print $1 }')"
    dependency="$(dpkg-query --control-show "$package" shlibs 2>/dev/null \
        | awk -v name="${soname%%.so.*}" -v major="${soname##*.so.}" '!found && $1 == name && $2 == major { $1 = $2 = ""; sub(/^ +/, ""); print; found = 1 }')"
    recommends+=("${dependency:-$package}")
done
recommends_field="$(printf '%s\n' "${recommends[@]}" | sort -u | paste -sd ',' | sed 's/,/, /g')"

# Debian's JUCE asks the packages built from it to name the JUCE they contain.
built_using="juce (= $(dpkg-query -W -f='${source:Version}' juce-modules-source))"

install -d "$stage/DEBIAN"
installed_size="$(du -sk --exclude=DEBIAN "$stage" | cut -f 1)"
clap_words=""
[ "$with_clap" = 1 ] && clap_words=", CLAP"
cat > "$stage/DEBIAN/control" <<EOF
Package: korvane
Version: $version
Architecture: $arch
Maintainer: $company <support@vobrak.audio>
Installed-Size: $installed_size
Depends: $depends
${recommends_field:+Recommends: $recommends_field
}Built-Using: $built_using
Section: sound
Priority: optional
Homepage: https://vobrak.audio
Description: audio effect: saturating ladder filter and modulated stereo delay
 $product runs a signal through two stages in either order. The tone
 stage is a saturating four-stage ladder filter that morphs from low-pass
 to high-pass at 6 to 24 dB per octave, with resonance, oversampled so that
 its distortion does not alias. The lag stage is a stereo delay of 1 to
 49 ms whose time a stereo LFO, a smoothed random generator and an envelope
 follower bend sample by sample, for chorus, vibrato, flanging and tape wow;
 the LFO and the random generator run free or lock to the host tempo.
 .
 This package installs the effect as plug-ins for every host on the system
 (VST3, LV2$clap_words) with its factory presets, as a standalone application
 with a menu entry, and as korvane-render, which runs audio files through it
 from the command line.
EOF
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out_dir"
deb="$out_dir/korvane_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null

echo "== Checking the menu entry and the package"
desktop-file-validate "$stage/usr/share/applications/korvane.desktop"
lintian --display-info --fail-on error "$deb"

echo
echo "Built $deb"
dpkg-deb --field "$deb" Version Depends Recommends Installed-Size | sed 's/^/  /'
echo
echo "Install it with: sudo apt install $deb"
echo "Remove it with:  sudo apt remove korvane"
