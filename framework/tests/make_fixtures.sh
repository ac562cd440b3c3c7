#!/bin/sh
# Makes the small MPEG-2 program streams the engine tests read, with ffmpeg's test sources.
# Usage: make_fixtures.sh OUTPUT_FOLDER. A file that exists already is kept, so the step runs
# ffmpeg once per build tree; each file is written under a temporary name and then renamed, so
# an interrupted run never leaves a half-written fixture behind.
#
# The DVD targets mux one navigation pack per GOP, so each file holds several VOBUs.
#   ntsc_title.mpg   720x480 29.97, testsrc, 440 Hz AC-3 stereo, 3 s, 16:9
#   ntsc_title2.mpg  720x480 29.97, smptebars, 550 Hz AC-3 stereo, 2 s, 16:9
#   ntsc_menu.mpg    720x480 29.97, rgbtestsrc, 880 Hz AC-3 stereo, 2 s, 16:9
#   ntsc_silent.mpg  720x480 29.97, testsrc2, no audio, 2 s, 16:9
#   ntsc_mp2.mpg     720x480 29.97, testsrc, 330 Hz MPEG audio (mp2), 2 s, 16:9
#   pal_title.mpg    720x576 25, testsrc, 660 Hz AC-3 stereo, 3 s, 16:9
set -eu

out="${1:?usage: make_fixtures.sh OUTPUT_FOLDER}"
mkdir -p "$out"

NTSC="size=720x480:rate=30000/1001"
PAL="size=720x576:rate=25"

# make NAME TARGET VIDEO_SOURCE SECONDS [TONE_HZ [AUDIO_CODEC]]
make() {
    name="$1"; target="$2"; video="$3"; seconds="$4"; tone="${5:-}"; codec="${6:-}"
    [ -s "$out/$name" ] && return 0
    tmp="$out/.$name.part.mpg"
    set -- -nostdin -hide_banner -loglevel error -y -f lavfi -i "$video"
    if [ -n "$tone" ]; then
        set -- "$@" -f lavfi -i "sine=frequency=$tone:sample_rate=48000" -ac 2
    else
        set -- "$@" -an
    fi
    set -- "$@" -t "$seconds" -target "$target" -aspect 16:9
    [ -n "$codec" ] && set -- "$@" -c:a "$codec" -b:a 224k
    ffmpeg "$@" "$tmp"
    mv "$tmp" "$out/$name"
}

make ntsc_title.mpg ntsc-dvd "testsrc=$NTSC" 3 440
make ntsc_title2.mpg ntsc-dvd "smptebars=$NTSC" 2 550
make ntsc_menu.mpg ntsc-dvd "rgbtestsrc=$NTSC" 2 880
make ntsc_silent.mpg ntsc-dvd "testsrc2=$NTSC" 2
make ntsc_mp2.mpg ntsc-dvd "testsrc=$NTSC" 2 330 mp2
make pal_title.mpg pal-dvd "testsrc=$PAL" 3 660
