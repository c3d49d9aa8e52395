#!/bin/bash
# Draws the tool bar icons (16 x 16) and the application icon (32 x 32 and 256 x 256) into
# resources/icons with ImageMagick. The PNGs are committed; run this only to change them.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/resources/icons"
mkdir -p "$out"

# icon NAME DRAW-ARGUMENTS...: a 16 x 16 transparent canvas, crisp (unsmoothed) strokes.
icon() {
    name=$1
    shift
    convert -size 16x16 xc:none +antialias -strokewidth 1 "$@" \
        -define png:color-type=6 "$out/$name.png"
}

# A sheet of paper with a folded corner, the base of several icons.
PAGE=(-fill white -stroke '#606060' -draw 'polygon 2,0 9,0 13,4 13,15 2,15'
      -fill '#d8d8d8' -draw 'polygon 9,0 9,4 13,4')
# A small green plus in the bottom-right corner for the "add" icons.
PLUS=(-stroke none -fill '#1e8c1e' -draw 'rectangle 11,8 13,15 rectangle 8,11 15,13')

icon new "${PAGE[@]}"

icon open \
    -fill '#e8b84a' -stroke '#8a6414' -draw 'polygon 0,3 5,3 6,4 13,4 13,14 0,14' \
    -fill '#f8d878' -draw 'polygon 0,14 3,7 15,7 13,14'

icon save \
    -fill '#3060b0' -stroke '#1c3870' -draw 'polygon 1,1 13,1 14,2 14,14 1,14' \
    -stroke none -fill white -draw 'rectangle 3,2 12,7' \
    -fill '#c0c0c0' -draw 'rectangle 4,10 11,14' -fill '#3060b0' -draw 'rectangle 9,11 10,13' \
    -fill '#a0a0a0' -draw 'line 4,4 11,4 line 4,6 11,6'

# A landscape picture with a down arrow: the page saved as an image.
icon save-image \
    -fill '#9ccfff' -stroke '#505050' -draw 'rectangle 0,0 10,9' \
    -stroke none -fill '#f0c020' -draw 'rectangle 2,2 3,3' \
    -fill '#3c9a3c' -draw 'polygon 1,8 4,4 6,6 7,5 9,8' \
    -fill '#1c3870' -draw 'rectangle 12,4 13,10 polygon 9.5,10 15.5,10 12.5,14'

icon print \
    -fill white -stroke '#606060' -draw 'rectangle 4,0 11,5' \
    -fill '#b0b0b0' -stroke '#505050' -draw 'rectangle 0,5 15,11' \
    -fill white -draw 'rectangle 3,9 12,15' \
    -stroke '#909090' -draw 'line 5,11 10,11 line 5,13 10,13' \
    -stroke none -fill '#30c030' -draw 'rectangle 12,7 13,7'

# A calendar sheet: red heading band, grid of days, holidays in red.
icon add-calendar \
    -fill white -stroke '#606060' -draw 'rectangle 0,1 12,13' \
    -stroke none -fill '#d83030' -draw 'rectangle 1,2 11,4' \
    -fill '#808080' -draw 'rectangle 4,6 5,6 rectangle 7,6 8,6 rectangle 10,6 11,6' \
    -draw 'rectangle 4,8 5,8 rectangle 7,8 8,8 rectangle 10,8 11,8' \
    -draw 'rectangle 4,10 5,10 rectangle 7,10 7,10 rectangle 4,12 5,12' \
    -fill '#d83030' -draw 'rectangle 1,6 2,6 rectangle 1,8 2,8 rectangle 1,10 2,10 rectangle 1,12 2,12' \
    "${PLUS[@]}"

# A photo above a small calendar with a gold star: the calendar made in one go.
icon make-calendar \
    -fill '#9ccfff' -stroke '#505050' -draw 'rectangle 1,0 14,6' \
    -stroke none -fill '#3c9a3c' -draw 'polygon 2,6 6,2 9,5 10,4 13,6' \
    -fill white -stroke '#606060' -draw 'rectangle 1,8 14,15' \
    -stroke none -fill '#d83030' -draw 'rectangle 2,9 13,10' \
    -fill '#808080' -draw 'rectangle 3,12 4,12 rectangle 6,12 7,12 rectangle 9,12 10,12' \
    -draw 'rectangle 3,14 4,14 rectangle 6,14 7,14' \
    -fill '#f0c020' -stroke '#a07000' -draw 'polygon 12,9 13,11 15,11 14,13 15,15 12,14 9,15 10,13 9,11 11,11'

icon add-image \
    -fill '#9ccfff' -stroke '#505050' -draw 'rectangle 0,1 12,12' \
    -stroke none -fill '#f0c020' -draw 'rectangle 2,3 4,5' \
    -fill '#3c9a3c' -draw 'polygon 1,11 5,6 8,9 9,8 11,11' \
    "${PLUS[@]}"

# A bold "A": the text part.
icon add-text \
    -antialias -stroke none -fill '#202020' -font DejaVu-Sans-Bold -pointsize 14 \
    -gravity northwest -annotate +0+1 'A' +antialias -gravity none \
    "${PLUS[@]}"

# A page filled with colour: the page's background colour.
icon background \
    -fill '#ffa030' -stroke '#606060' -draw 'polygon 2,0 9,0 13,4 13,15 2,15' \
    -fill '#ffd8a0' -draw 'polygon 9,0 9,4 13,4'

# A white page with a thick red outline: the page's outline colour.
icon outline \
    -fill white -stroke '#e02020' -strokewidth 2 -draw 'rectangle 2,1 13,14' \
    -strokewidth 1 -stroke '#a0a0a0' -draw 'line 5,5 10,5 line 5,8 10,8 line 5,11 10,11'

icon page-copy \
    -fill '#f0f0f0' -stroke '#808080' -draw 'rectangle 0,0 8,10' \
    -fill white -stroke '#404040' -draw 'rectangle 6,5 14,15' \
    -stroke '#3060b0' -draw 'line 8,8 12,8 line 8,10 12,10 line 8,12 12,12'

icon page-clear "${PAGE[@]}" \
    -stroke '#d02020' -strokewidth 2 -draw 'line 4,6 11,13 line 11,6 4,13'

icon help \
    -fill '#2a6ad0' -stroke '#1a4490' -draw 'circle 7.5,7.5 7.5,0' \
    -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 12 -gravity center \
    -annotate +0+0 '?'

# The application icon: a calendar page with two binder rings, a red heading band and a
# grid of day cells with the holidays in red. Drawn at 256 and scaled down for 32.
convert -size 256x256 xc:none -antialias \
    -fill '#00000030' -stroke none -draw 'roundrectangle 22,30 244,248 18,18' \
    -fill white -stroke '#505050' -strokewidth 6 -draw 'roundrectangle 14,22 234,238 16,16' \
    -stroke none -fill '#d83030' -draw 'roundrectangle 17,25 231,80 13,13' \
    -draw 'rectangle 17,60 231,80' \
    -fill '#606060' -draw 'roundrectangle 60,6 76,50 8,8 roundrectangle 172,6 188,50 8,8' \
    -fill '#c8c8c8' -draw 'rectangle 36,100 212,102 rectangle 36,132 212,134 rectangle 36,164 212,166 rectangle 36,196 212,198' \
    -fill '#d83030' -draw 'rectangle 36,108 62,126 rectangle 36,140 62,158 rectangle 36,172 62,190 rectangle 36,204 62,222 rectangle 150,140 176,158' \
    -fill '#3060b0' -draw 'rectangle 186,108 212,126 rectangle 186,140 212,158 rectangle 186,172 212,190 rectangle 186,204 212,222' \
    -fill '#707070' -draw 'rectangle 74,108 100,126 rectangle 112,108 138,126 rectangle 150,108 176,126 rectangle 74,140 100,158 rectangle 112,140 138,158 rectangle 74,172 100,190 rectangle 112,172 138,190 rectangle 150,172 176,190 rectangle 74,204 100,222 rectangle 112,204 138,222 rectangle 150,204 176,222' \
    -define png:color-type=6 "$out/pelmora-256.png"
convert "$out/pelmora-256.png" -resize 32x32 -define png:color-type=6 "$out/pelmora.png"
