#!/bin/sh
# Draws the application icon, a clock face, at every size the program ships and as a
# scalable image, and packs the executable's icon file. Run from anywhere; it writes next
# to itself. Needs ImageMagick.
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

# The artwork, in grid units: one shape a line, "circle CX CY R COLOUR" or
# "rect LEFT TOP RIGHT BOTTOM COLOUR", drawn in this order. Both the bitmaps and the
# scalable icon are made from these lines.
shapes() {
    size=$1
    echo "circle 8 8 7.5 $rim"
    echo "circle 8 8 6 $face"
    if [ "$size" -ge 32 ]; then
        # Quarter-hour marks; the smallest icons have no room for them.
        echo "rect 7.5 2.5 8.5 3.25 $hands"
        echo "rect 7.5 12.75 8.5 13.5 $hands"
        echo "rect 2.5 7.5 3.25 8.5 $hands"
        echo "rect 12.75 7.5 13.5 8.5 $hands"
    fi
    # Minute hand at twelve, hour hand at three, and the hub.
    echo "rect 7 4 9 9 $hands"
    echo "rect 7 7 11 9 $hands"
    echo "circle 8 8 1 $accent"
}

# ImageMagick's drawing arguments for the shapes, k canvas pixels a grid unit, one a line.
magick_arguments() {
    awk -v k="$1" '
        function at(v) { return sprintf("%.3f", v * k) }
        $1 == "circle" { print "-fill"; print $5; print "-draw"
                         print "circle " at($2) "," at($3) " " at($2) "," at($3 - $4) }
        $1 == "rect"   { print "-fill"; print $6; print "-draw"
                         print "rectangle " at($2) "," at($3) " " at($4) "," at($5) }'
}

draw() {
    size=$1
    k=$((size / 2))  # 16 grid units become size * 8 pixels
    canvas=$((size * 8))
    set --
    # the arguments hold spaces but no newlines: read them back one a line
    while IFS= read -r argument; do set -- "$@" "$argument"; done <<EOF_ARGS
$(shapes "$size" | magick_arguments "$k")
EOF_ARGS
    convert -size "${canvas}x${canvas}" xc:none "$@" \
        -filter box -resize "${size}x${size}" \
        -strip -define png:exclude-chunks=date,time "PNG32:${size}x${size}.png"
}

# The scalable icon: the shapes of the large bitmaps on the 16 x 16 grid.
draw_scalable() {
    {
        echo '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">'
        shapes 256 | awk '
            $1 == "circle" { printf "  <circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"%s\"/>\n", $2, $3, $4, $5 }
            $1 == "rect"   { printf "  <rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"%s\"/>\n",
                                    $2, $3, $4 - $2, $5 - $3, $6 }'
        echo '</svg>'
    } >scalable.svg
}

# The sizes the hicolor theme and software centres ask for; the executable's icon file
# takes four of them.
for size in 16 24 32 48 64 128 256; do draw "$size"; done
draw_scalable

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
