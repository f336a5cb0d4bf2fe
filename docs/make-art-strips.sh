#!/usr/bin/env bash
# Makes the before/after strips in docs/art-strips/: the places of the
# screens whose art was tidied, drawn once with the art of an earlier
# commit and once with the art of this tree, side by side, four times
# enlarged with sharp pixels.
#
#   docs/make-art-strips.sh [BUILD] [BEFORE]
#
# BUILD is a build of this tree (default build/test-normal); its
# zantik-art and zantik-headless draw "after", and the same zantik-headless
# shows the earlier art, so only the pictures differ. BEFORE is the commit
# whose art is "before" (default: the last one before the tidying); its
# generator is built in build/art-strips/. Needs git, cmake and
# ImageMagick's convert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test-normal}" && pwd)
before=${2:-5019e153f7ce844eb3eeddb0e5f3f10b88b79558}
out=$root/docs/art-strips
old=$root/build/art-strips
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The earlier generator, from the commit's own files.
rm -rf "$old/src"
mkdir -p "$old/src" "$old/build"
git -C "$root" archive "$before" | tar -x -C "$old/src"
cmake -S "$old/src" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$old/build" --target zantik-art -j8 >/dev/null

# The same game, keys and clock for both: the first intro page, the game
# screen with some points, and the game ended with "t".
keys='<shot intro>  <wait 400>2<wait 300>6662<wait 300>4442<wait 300><shot game>t<shot over>'
for side in before after; do
    mkdir -p "$work/$side/game" "$work/$side/shots"
    if [ "$side" = before ]; then
        "$old/build/tools/art/zantik-art" "$work/$side/game"
    else
        "$build/tools/art/zantik-art" "$work/$side/game"
    fi
    printf '%s' "$keys" | "$build/zantik-headless" --dir "$work/$side/game" --keys - \
        --shots "$work/$side/shots" --start-time 1234567 >/dev/null || true
done

# strip NAME SHOT WxH+X+Y: that part of the shot, before on the left and
# after on the right, each under its label.
strip() {
    local name=$1 shot=$2 area=$3 side
    for side in before after; do
        convert "$work/$side/shots/$shot.png" -crop "$area" +repage -filter point -resize 400% \
            -background '#202020' -fill white -gravity north -splice 0x22 -pointsize 16 \
            -annotate +0+2 "$side" "$work/$side-$name.png"
    done
    convert "$work/before-$name.png" -size 12x1 xc:'#202020' "$work/after-$name.png" +append \
        -strip -define png:exclude-chunks=date,time "$out/$name.png"
    echo "wrote docs/art-strips/$name.png"
}

mkdir -p "$out"
strip game-over-and-next over 170x44+140+78
strip intro-version intro 92x52+200+22
strip panel-captions game 114x56+197+16
strip logo-wings game 98x64+0+136
strip options-plate game 118x46+202+154
strip title-margin game 96x40+0+6
