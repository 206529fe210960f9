#!/bin/sh
# Draws the application icon, a clock face, at every size the program ships, and packs the
# executable's icon file. Run from anywhere; it writes next to itself. Needs ImageMagick.
#
# The drawing is laid out on a 16 x 16 grid, so the smallest icon lands on whole pixels, and
# rendered eight times larger, then box-filtered down: every pixel is the exact average of
# its block, which keeps the 16 px icon crisp and the large ones smooth.
set -eu
cd "$(dirname "$0")"

rim='#1E3A5F'
face='#FFFFFF'
hands='#1E3A5F'
accent='#E8553D'

# Grid units to pixels of the supersampled canvas.
scale() { awk -v k="$k" -v v="$1" 'BEGIN { printf "%.3f", v * k }'; }

draw() {
    size=$1
    k=$((size / 2))  # 16 grid units become size * 8 pixels
    canvas=$((size * 8))
    set -- \
        -fill "$rim" -draw "circle $(scale 8),$(scale 8) $(scale 8),$(scale 0.5)" \
        -fill "$face" -draw "circle $(scale 8),$(scale 8) $(scale 8),$(scale 2)"
    if [ "$size" -ge 32 ]; then
        # Quarter-hour marks; the smallest icon has no room for them.
        set -- "$@" -fill "$hands" \
            -draw "rectangle $(scale 7.5),$(scale 2.5) $(scale 8.5),$(scale 3.25)" \
            -draw "rectangle $(scale 7.5),$(scale 12.75) $(scale 8.5),$(scale 13.5)" \
            -draw "rectangle $(scale 2.5),$(scale 7.5) $(scale 3.25),$(scale 8.5)" \
            -draw "rectangle $(scale 12.75),$(scale 7.5) $(scale 13.5),$(scale 8.5)"
    fi
    # Minute hand at twelve, hour hand at three, and the hub.
    set -- "$@" -fill "$hands" \
        -draw "rectangle $(scale 7),$(scale 4) $(scale 9),$(scale 9)" \
        -draw "rectangle $(scale 7),$(scale 7) $(scale 11),$(scale 9)" \
        -fill "$accent" -draw "circle $(scale 8),$(scale 8) $(scale 8),$(scale 7)"
    convert -size "${canvas}x${canvas}" xc:none "$@" \
        -filter box -resize "${size}x${size}" \
        -strip -define png:exclude-chunks=date,time "PNG32:${size}x${size}.png"
}

for size in 16 32 128 256; do draw "$size"; done

# 16, 32 and 128 as 32-bit bitmaps with alpha, 256 as PNG, as Windows expects them.
convert 16x16.png 32x32.png 128x128.png 256x256.png icon.ico

# The default window icon: the 16 px image as raw pixels in the program's constant data.
{
    echo '// The 16 x 16 icon as raw pixels, written by host/icons/make-icons.sh from'
    echo '// host/icons/16x16.png. Do not edit by hand: change the drawing and run the script.'
    echo '#include "core/default_icon.hpp"'
    echo
    echo '#include <cstdint>'
    echo
    echo 'namespace tz {'
    echo 'namespace {'
    echo
    echo '// Top row first, 4 bytes a pixel: red, green, blue, alpha.'
    echo 'constexpr std::uint8_t pixels[16 * 16 * 4] = {'
    convert 16x16.png -depth 8 rgba:- | od -An -v -tx1 -w16 | sed 's/ \([0-9a-f][0-9a-f]\)/ 0x\1,/g; s/^ /    /'
    echo '};'
    echo
    echo 'constexpr RgbaIcon icon{16, 16, pixels};'
    echo
    echo '}  // namespace'
    echo
    echo 'const RgbaIcon* default_window_icon() { return &icon; }'
    echo
    echo '}  // namespace tz'
} >../src/core/default_icon.cpp
