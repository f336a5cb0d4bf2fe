#!/usr/bin/env bash
# Makes docs/game-screen.png: a scripted game in zantik-headless, shown at
# 4:3 with sharp pixels. Needs a build (./run-tests or ./play) and
# ImageMagick's convert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test-normal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/game/*.pic "$build"/game/*.pal "$work"/
# The intro away, NEXT on, new stones in, a few stones placed.
printf '  s<wait 400>44442<wait 300>6662<wait 300>5442<wait 300>66662<wait 300>2<wait 300>5552<wait 300>4442<wait 300>62<wait 200><shot game>' \
    | "$build"/zantik-headless --dir "$work" --keys - --shots "$work" --start-time 1234567 >/dev/null || true
convert "$work/game.png" -filter point -resize 960x720\! "$root/docs/game-screen.png"
echo "wrote docs/game-screen.png"
