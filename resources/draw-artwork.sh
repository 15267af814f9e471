#!/usr/bin/env bash
# Draws the program's artwork: banner.jpg (the window's banner), banner-large.jpg
# (the same at twice the size) and tarvelo.ico (the program's icon), all written
# next to this script. The outputs are
# committed; the build does not run this. Needs ImageMagick and fonts-dejavu-core.
#
# Design: the word "Tarvelo" in heavy slanted lettering, "Tar" black and "velo"
# red, above a red caption "Benchmark Tool" set between two thin black rules, on
# white. The icon is the monogram "Tv" from the same lettering on a transparent
# background, with a thin white halo so that it stays visible on dark task bars;
# at 16 px it is drawn pixel by pixel, since a scaled-down glyph turns to mush.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# ImageMagick's own convert: another program of that name may come first in PATH.
convert=/usr/bin/convert
identify=/usr/bin/identify
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
red='#C8102E'
slant='1,0,-0.2,1,0,0'   # affine matrix: leans the lettering forwards

for f in "$convert" "$identify" "$font"; do
  [ -e "$f" ] || { echo "draw-artwork.sh: $f is missing (imagemagick, fonts-dejavu-core)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size() { "$identify" -format "%w %h\n" "$1"; }

# --- Banner, 400 x 200. Drawn at four times the size and scaled down once, so
# that the slanted edges and the thin rules come out evenly smoothed.
k=4
W=$((400 * k)) H=$((200 * k))

"$convert" -background none -font "$font" -pointsize $((84 * k)) \
  -fill black label:Tar \( -fill "$red" label:velo \) +append \
  -virtual-pixel transparent -distort AffineProjection "$slant" -trim +repage \
  "$work/word.png"
"$convert" -background none -font "$font" -pointsize $((20 * k)) -kerning $((2 * k)) \
  -fill "$red" label:'Benchmark Tool' -trim +repage "$work/caption.png"

read -r ww wh < <(size "$work/word.png")
read -r cw ch < <(size "$work/caption.png")
gap=$((20 * k))                          # between the word and the caption
top=$(((H - (wh + gap + ch)) / 2))       # the group is centred vertically
cap_y=$((top + wh + gap))
rule_y=$((cap_y + ch / 2))
rule_l=$(((W - ww) / 2))                 # the rules run out to the word's width
rule_r=$(((W + ww) / 2))
cap_l=$(((W - cw) / 2 - 10 * k))
cap_r=$(((W + cw) / 2 + 10 * k))

"$convert" -size ${W}x${H} xc:white \
  "$work/word.png" -geometry +$(((W - ww) / 2))+$top -composite \
  "$work/caption.png" -geometry +$(((W - cw) / 2))+$cap_y -composite \
  -fill black \
  -draw "rectangle $rule_l,$((rule_y - k)) $cap_l,$((rule_y + k - 1))" \
  -draw "rectangle $cap_r,$((rule_y - k)) $rule_r,$((rule_y + k - 1))" \
  "miff:$work/banner.miff"
# Baseline, not progressive: every JPEG decoder reads it, the oldest included.
# Full-resolution colour (1x1): red lettering on white fringes with subsampling.
# banner-large.jpg, twice the size, is what the window shrinks from at display
# scales above 100 %, so that the banner stays sharp there.
for out in 400x200:banner.jpg 800x400:banner-large.jpg; do
  "$convert" "miff:$work/banner.miff" -filter Lanczos -resize "${out%%:*}" \
    -colorspace sRGB -type TrueColor -depth 8 -strip \
    -interlace none -sampling-factor 1x1 -quality 92 \
    "jpeg:$here/${out#*:}"
done

# --- Icon: the monogram "Tv", the v tucked under the T's right arm, drawn large.
"$convert" -background none -font "$font" -pointsize 800 -fill black label:T -trim +repage "$work/T.png"
"$convert" -background none -font "$font" -pointsize 640 -fill "$red" label:v -trim +repage "$work/v.png"
read -r tw th < <(size "$work/T.png")
read -r vw vh < <(size "$work/v.png")
vx=$((tw * 62 / 100))
"$convert" -size "$((vx + vw))x$th" xc:none \
  "$work/T.png" -geometry +0+0 -composite \
  "$work/v.png" -geometry +$vx+$((th - vh)) -composite \
  -virtual-pixel transparent -distort AffineProjection "$slant" -trim +repage \
  "$work/mono.png"
read -r mw _ < <(size "$work/mono.png")

# 48 and 32 px: the monogram, 3 px narrower than the icon, with a 1.4 px halo
# grown at full size so that its edge is as smooth as the letters'.
for n in 48 32; do
  big=$((n * mw / (n - 3)))
  halo=$((14 * mw / ((n - 3) * 10)))
  "$convert" "$work/mono.png" -background none -gravity center -extent ${big}x${big} "$work/sq.png"
  "$convert" "$work/sq.png" -alpha extract -morphology Dilate Disk:$halo \
    -background white -alpha shape "$work/sq.png" -composite \
    -filter Lanczos -resize ${n}x${n} -depth 8 "PNG32:$work/icon$n.png"
done

# 16 px: the same "Tv" on the pixel grid, upright (a slant only blurs at this
# size). K black, R red, . transparent.
rows=(
  "................"
  ".KKKKKKKKK......"
  ".KKKKKKKKK......"
  ".KKKKKKKKK......"
  "....KKK........."
  "....KKK.RR...RR."
  "....KKK.RR...RR."
  "....KKK.RR...RR."
  "....KKK..RR.RR.."
  "....KKK..RR.RR.."
  "....KKK..RR.RR.."
  "....KKK...RRR..."
  "....KKK...RRR..."
  "....KKK...RRR..."
  "....KKK....R...."
  "................"
)
points=()
for y in "${!rows[@]}"; do
  for ((x = 0; x < 16; x++)); do
    case ${rows[$y]:$x:1} in
      K) points+=(-fill black -draw "point $x,$y") ;;
      R) points+=(-fill "$red" -draw "point $x,$y") ;;
    esac
  done
done
"$convert" -size 16x16 xc:none "${points[@]}" "$work/mark16.png"
"$convert" "$work/mark16.png" -alpha extract -morphology Dilate Diamond:1 \
  -background white -alpha shape "$work/mark16.png" -composite \
  -depth 8 "PNG32:$work/icon16.png"

# Largest first: 32-bit images with alpha, stored uncompressed.
"$convert" "$work/icon48.png" "$work/icon32.png" "$work/icon16.png" "ico:$here/tarvelo.ico"

echo "wrote $here/banner.jpg, $here/banner-large.jpg and $here/tarvelo.ico"
