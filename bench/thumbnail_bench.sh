#!/bin/sh
# Thumbnails of COUNT generated 12-megapixel JPEGs (fitting a 160 x 160 box): the image-metadata component
# against ImageMagick's `convert -thumbnail` and `vipsthumbnail`, one after the other on the same files.
# The component runs in one client process, as a program using it does; the two tools run once per file,
# as a script calls them.
# Usage: bench/thumbnail_bench.sh [build-dir] [count]   (default build dir: build; count: 200)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build"}
count=${2:-200}
case $build in /*) ;; *) build="$PWD/$build" ;; esac

missing=""
command -v convert >/dev/null 2>&1 || missing="$missing imagemagick"
command -v vipsthumbnail >/dev/null 2>&1 || missing="$missing libvips-tools"
if [ -n "$missing" ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y $missing
fi

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target thumbnail_bench -j4 >/dev/null
bench="$build/bench-bin/thumbnail_bench"

photos="$build/thumbnail-bench/photos"
echo "Generating $count 12-megapixel JPEGs in $photos (kept for later runs)..."
"$bench" generate "$photos" "$count"
files=$(ls "$photos"/photo*.jpg | head -n "$count")

now() { date +%s.%N; }
measure() { # name, command...
    name=$1; shift
    out="$build/thumbnail-bench/$name"
    rm -rf "$out"; mkdir -p "$out"
    start=$(now)
    "$@" "$out"
    end=$(now)
    awk "BEGIN { print $end - $start }"
}
component() { "$bench" run "$1" $files; }
imagemagick() { for f in $files; do convert "$f" -thumbnail 160x160 "$1/$(basename "$f")"; done; }
vips() { for f in $files; do vipsthumbnail "$f" -s 160x160 -o "$1/%s.jpg"; done; }

t_component=$(measure component component)
t_convert=$(measure convert imagemagick)
t_vips=$(measure vips vips)

printf '%-26s %8s %10s\n' "thumbnails of $count" "seconds" "ms/image"
for row in "component:$t_component" "convert -thumbnail:$t_convert" "vipsthumbnail:$t_vips"; do
    name=${row%%:*}; t=${row#*:}
    printf '%-26s %8.2f %10.1f\n' "$name" "$t" "$(awk "BEGIN { print $t * 1000 / $count }")"
done
printf 'component / convert:       %.2f (goal: at most 1)\n' "$(awk "BEGIN { print $t_component / $t_convert }")"
printf 'component / vipsthumbnail: %.2f\n' "$(awk "BEGIN { print $t_component / $t_vips }")"
