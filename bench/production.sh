#!/usr/bin/env bash
# Benchmark of the production: a whole production of three movies to an ISO image through the
# application's pipeline, against the same ffmpeg command lines its converters ran (taken from its
# log) run bare, its DVD write and bare mkisofs on its folder; and the motion menu alone, its frame
# composition with the encoder replaced by a sink that drops the frames, and its whole run against
# the bare encoder fed the same frames from a file.
#
#   bash bench/production.sh            full run: three 60 s movies, 5 timed runs after a warm-up
#   bash bench/production.sh --runs 3   fewer timed runs
#   bash bench/production.sh --smoke    2 s clips, one run: only shows the benchmark still works
#
# Inputs are made once into bench/cache/production (or $BENCH_CACHE/production). It builds the
# driver in the main build folder (build, or $BENCH_BUILD). Figures within one run are what count:
# the machines are shared, absolute times vary. Prefer `nice bash bench/production.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."

SMOKE=0
RUNS=5
while [ $# -gt 0 ]; do
    case "$1" in
    --smoke) SMOKE=1; RUNS=1 ;;
    --runs) RUNS="$2"; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

BUILD="${BENCH_BUILD:-build}"
JOBS="${BENCH_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target production_bench -j "$JOBS" >/dev/null
DRIVER="$PWD/$BUILD/bench/production_bench"

CACHE="${BENCH_CACHE:-$PWD/bench/cache}/production"
[ $SMOKE -eq 1 ] && CACHE="$CACHE/smoke"
mkdir -p "$CACHE"
WORK="$CACHE/work"
rm -rf "$WORK"
mkdir -p "$WORK"
LOG="$WORK/log"

# --- Inputs -----------------------------------------------------------------------------------
# Two 16:9 movies at 1920 x 1080 and one 4:3 at 640 x 480 (pillar-boxed on the disc, cropped in
# its menu cell), H.264 and AAC, at the NTSC rate.
seconds=60
[ $SMOKE -eq 1 ] && seconds=2
movie() { # name, size, aspect, pattern, tone
    [ -f "$CACHE/$1" ] && return
    ffmpeg -v error -nostdin -y -f lavfi -i "$4=size=$2:rate=30000/1001" \
        -f lavfi -i "sine=frequency=$5:sample_rate=48000" -ac 2 -t "$seconds" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -aspect "$3" -c:a aac -b:a 160k "$CACHE/$1.part.mp4"
    mv "$CACHE/$1.part.mp4" "$CACHE/$1"
}
movie movie1.mp4 1920x1080 16:9 testsrc2 440
movie movie2.mp4 1920x1080 16:9 testsrc 330
movie movie3.mp4 640x480 4:3 smptebars 550
MOVIES=("$CACHE/movie1.mp4" "$CACHE/movie2.mp4" "$CACHE/movie3.mp4")
FRAMES="$WORK/frames.rgb"

# --- Runs -------------------------------------------------------------------------------------
RESULTS="$WORK/results"
mkdir -p "$RESULTS"
# The driver's "@figure name value" lines, each value appended to the name's own file.
keep() { # prefix, driver output file
    grep '^@figure ' "$2" | while read -r _ name value; do echo "$value" >>"$RESULTS/$1.$name"; done
}
drive() { # prefix, driver arguments...
    local prefix="$1"; shift
    "$DRIVER" "$@" >"$WORK/figures" 2>>"$LOG" || { tail -20 "$LOG" >&2; return 1; }
    keep "$prefix" "$WORK/figures"
}
timed() { # name, script
    local out="$WORK/time"
    /usr/bin/time -f "%e %M" -o "$out" bash "$2" || { echo "bare run $2 failed" >&2; return 1; }
    local wall kb
    read -r wall kb <"$out"
    echo "$wall" >>"$RESULTS/$1.wall"
    echo "$kb" >>"$RESULTS/$1.peak_kb"
}

# Once, untimed: the menu run's bare scripts, the thumbnail frames the feeder serves, and the
# composed frames the bare encoders read.
"$DRIVER" menu "$WORK/menu" real "$FRAMES" "${MOVIES[@]}" >/dev/null 2>>"$LOG"
bash "$WORK/menu/bare-thumbs.sh"
"$DRIVER" menu "$WORK/menu" capture "$FRAMES" "${MOVIES[@]}" >/dev/null 2>>"$LOG"

first=1
[ $SMOKE -eq 1 ] && first=0
[ $SMOKE -eq 0 ] && echo "warm-up, then $RUNS runs..." >&2
for ((i = 0; i <= RUNS; i++)); do
    [ $SMOKE -eq 1 ] && [ $i -eq 0 ] && continue
    if [ $i -eq 0 ]; then # warm-up: everything once, figures dropped
        saved="$RESULTS"; RESULTS="$WORK/warm-up"; mkdir -p "$RESULTS"
    fi
    rm -rf "$WORK/production"
    drive production production "$WORK/production" "$WORK/production/disc.iso" "$FRAMES" "${MOVIES[@]}"
    timed bare_titles "$WORK/production/bare-titles.sh"
    timed bare_menu "$WORK/production/bare-menu-encoder.sh"
    timed bare_decoders "$WORK/production/bare-menu-decoders.sh"
    timed bare_decoders_side "$WORK/production/bare-menu-decoders-side-by-side.sh"
    timed bare_mkisofs "$WORK/production/bare-mkisofs.sh"
    drive compose menu "$WORK/menu" compose "$FRAMES" "${MOVIES[@]}"
    drive stage2 menu "$WORK/menu" real "$FRAMES" "${MOVIES[@]}"
    timed bare_encoder "$WORK/menu/bare-encoder.sh"
    if [ $i -eq 0 ]; then RESULTS="$saved"; fi
    [ $SMOKE -eq 0 ] && echo "run $i done" >&2
done

# --- Report -----------------------------------------------------------------------------------
median() { sort -g "$RESULTS/$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
peak() { sort -g "$RESULTS/$1" | tail -1; }

P=$(median production.wall)
D=$(median bare_decoders.wall)
DS=$(median bare_decoders_side.wall)
T=$(median bare_titles.wall)
M=$(median bare_menu.wall)
W=$(median production.dvd_write)
I=$(median bare_mkisofs.wall)
C=$(median production.production_thread_cpu)
F=$(median compose.frames_per_second)
S=$(median stage2.wall)
E=$(median bare_encoder.wall)

echo "Production benchmark: $(nproc) cores, median of $RUNS runs, ${seconds} s movies (2 x 1920x1080, 1 x 640x480 4:3)"
awk -v p="$P" -v t="$T" -v m="$M" -v w="$W" -v i="$I" -v c="$C" -v d="$D" -v ds="$DS" \
    -v mc="$(median production.menu_thread_cpu)" -v tc="$(median production.titles_thread_cpu)" \
    -v sp="$(peak production.self_peak_mb)" -v cp="$(peak production.children_peak_mb)" \
    -v sm="$(median production.stage_menu)" -v st="$(median production.stage_titles)" \
    -v iw="$(median production.iso_write)" -v pc="$(median production.process_cpu)" \
    -v f="$F" -v fr="$(median compose.frames)" -v s="$S" -v e="$E" -v tp="$(peak bare_titles.peak_kb)" '
BEGIN {
    # All the command lines the converters ran, one after another, as the issue of this benchmark
    # counts them; and the stricter sum, with the menu thumbnail decoders only as long as they take
    # side by side (as they run in the production) beside the encoder.
    sum = t + d + m + w + i
    menu = (ds > m ? ds : m)
    strict = t + menu + w + i
    printf "(a) production to ISO       %8.2f s   peak RSS ours %.0f MB, children %.0f MB (bare titles %.0f MB)\n", p, sp, cp, tp / 1024
    printf "    stages seen by the poll: menu %.2f s, titles %.2f s; ISO write %.2f s\n", sm, st, iw
    printf "    bare ffmpeg titles      %8.2f s\n", t
    printf "    bare menu decoders      %8.2f s   one after another; %.2f s side by side\n", d, ds
    printf "    bare menu encoder       %8.2f s   (fed the composed frames from a file)\n", m
    printf "    DVD write (VIDEO_TS)    %8.2f s\n", w
    printf "    bare mkisofs            %8.2f s\n", i
    printf "    sum of the parts        %8.2f s   ratio production / sum %.3f, overhead %.1f%% of wall\n", sum, (sum > 0 ? p / sum : 0), (p > 0 ? (p - sum) / p * 100 : 0)
    printf "    strict sum              %8.2f s   ratio production / sum %.3f, overhead %.1f%% of wall (target <= 3%%)\n", strict, (strict > 0 ? p / strict : 0), (p > 0 ? (p - strict) / p * 100 : 0)
    printf "(b) menu composition        %8.0f frames/s (%d frames, sink for the encoder; target >= 300)\n", f, fr
    printf "    stage 2, real encoder   %8.2f s\n", s
    printf "    bare encoder, from file %8.2f s   ratio stage 2 / bare %.3f (target <= 1.10)\n", e, (e > 0 ? s / e : 0)
    printf "    bare decoders and encoder, the longer  %.2f s   ratio stage 2 / that %.3f\n", menu, (menu > 0 ? s / menu : 0)
    printf "(c) production thread CPU   %8.3f s   %.2f%% of wall (target < 1%%); whole process %.2f s\n", c, (p > 0 ? c / p * 100 : 0), pc
    printf "    of it in the menu stage (composition) %.3f s, in the titles stage (waiting) %.3f s = %.3f%% of that stage\n", mc, tc, (st > 0 ? tc / st * 100 : 0)
}'
rm -rf "$WORK/production" "$WORK/menu/feeds" "$FRAMES"
