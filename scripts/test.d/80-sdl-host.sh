# The SDL host in a virtual X display: for each pixel format, a scripted run
# in a window writes its last frame as a screenshot, which must match the same
# frame composed without a window and hold known pixels. The screenshots stay
# in build/sdl-host/ (docs/sdl_host.png is shot-32.png).
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
native_configure gcc
dir=$(native_dir gcc)
if ! grep -q '^SPRBANK_SDL_HOST:INTERNAL=ON' "$dir/CMakeCache.txt"; then
    echo "SDL2 was not found at configure time: the SDL host is not built, nothing to check"
    exit 0
fi
native_build gcc sdl_host
host=$dir/examples/sdl_host/sdl_host
out=build/sdl-host
mkdir -p "$out"
frames=210  # 3.5 s of the scene: the pointer lights a sprite, the centre star is large

# expect REPORT X,Y RLO RHI GLO GHI BLO BHI: the pixel's channels lie in the ranges.
expect() {
    local report=$1 at=$2 r g b
    read -r r g b <<<"$(sed -n "s/^pixel $at //p" <<<"$report")"
    if [ -z "$b" ] || [ "$r" -lt "$3" ] || [ "$r" -gt "$4" ] || [ "$g" -lt "$5" ] || [ "$g" -gt "$6" ] ||
        [ "$b" -lt "$7" ] || [ "$b" -gt "$8" ]; then
        echo "pixel $at is '$r $g $b', expected $3-$4 $5-$6 $7-$8"
        return 1
    fi
}

status=0
for run in "565" "32" "32 --buffer"; do
    read -r format extra <<<"$run"
    shot=$out/shot-$format${extra:+-buffer}.png
    echo "--- format $format ${extra:-(texture locked as the surface)}"
    # shellcheck disable=SC2086
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
        "$host" --format "$format" --frames $frames --screenshot "$shot" $extra
    composed=$("$host" --format "$format" --frames $frames --no-window | sed -n 's/^checksum //p')
    report=$("$host" --inspect "$shot" --pixel 0,0 --pixel 6,4 --pixel 320,209)
    shown=$(sed -n 's/^checksum //p' <<<"$report")
    ok=1
    [ "$shown" = "$composed" ] || { echo "screenshot checksum $shown, frame composed without a window $composed"; ok=0; }
    expect "$report" 0,0 16 16 24 24 41 41 || ok=0          # the overlay bar
    expect "$report" 6,4 255 255 255 255 255 255 || ok=0    # the frame rate's first glyph
    expect "$report" 320,209 224 255 128 192 0 72 || ok=0   # the zoomed star's centre
    if [ $ok = 1 ]; then echo "format $format: screenshot matches (checksum $shown)"; else status=1; fi
done
exit $status
