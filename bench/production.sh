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
    timed bare_menu_side "$WORK/production/bare-menu-side-by-side.sh"
    timed bare_mkisofs "$WORK/production/bare-mkisofs.sh"
    drive compose menu "$WORK/menu" compose "$FRAMES" "${MOVIES[@]}"
    drive stage2 menu "$WORK/menu" real "$FRAMES" "${MOVIES[@]}"
    timed bare_encoder "$WORK/menu/bare-encoder.sh"
    # The ratios of this run, from its own figures: the machine's load changes between runs.
    [ $i -gt 0 ] && awk -v r="$RESULTS" '
        function last(name,   line, value) { while ((getline line < (r "/" name)) > 0) value = line; close(r "/" name); return value }
        BEGIN {
            p = last("production.wall"); t = last("bare_titles.wall"); w = last("production.dvd_write")
            i = last("bare_mkisofs.wall"); all = t + last("bare_decoders.wall") + last("bare_menu.wall") + w + i
            strict = t + last("bare_menu_side.wall") + w + i
            s = last("stage2.wall")
            print p / all >> (r "/run.ratio_all"); print (p - all) / p * 100 >> (r "/run.overhead_all")
            print p / strict >> (r "/run.ratio_strict"); print (p - strict) / p * 100 >> (r "/run.overhead_strict")
            print s / last("bare_encoder.wall") >> (r "/run.ratio_encoder")
            print s / last("bare_menu_side.wall") >> (r "/run.ratio_menu_side")
            print last("production.production_thread_cpu") / p * 100 >> (r "/run.thread_cpu_percent")
        }'
    if [ $i -eq 0 ]; then RESULTS="$saved"; fi
    [ $SMOKE -eq 0 ] && echo "run $i done" >&2
done

# --- Report -----------------------------------------------------------------------------------
median() { sort -g "$RESULTS/$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
peak() { sort -g "$RESULTS/$1" | tail -1; }

f() { printf "%.${2:-2}f" "$(median "$1")"; }
echo "Production benchmark: $(nproc) cores, median of $RUNS runs, ${seconds} s movies (2 x 1920x1080, 1 x 640x480 4:3)"
echo "(a) production to ISO       $(f production.wall) s   peak RSS ours $(printf %.0f "$(peak production.self_peak_mb)") MB," \
    "largest child $(printf %.0f "$(peak production.children_peak_mb)") MB (bare titles $(( $(peak bare_titles.peak_kb) / 1024 )) MB)"
echo "    stages seen by the poll: menu $(f production.stage_menu) s, titles $(f production.stage_titles) s;" \
    "DVD write $(f production.dvd_write) s, ISO write $(f production.iso_write) s"
echo "    bare ffmpeg titles      $(f bare_titles.wall) s   one after another"
echo "    bare menu decoders      $(f bare_decoders.wall) s   one after another; $(f bare_decoders_side.wall) s side by side"
echo "    bare menu encoder       $(f bare_menu.wall) s   fed the composed frames from a file"
echo "    bare menu, all at once  $(f bare_menu_side.wall) s   decoders and encoder side by side, as in the production"
echo "    DVD write (VIDEO_TS)    $(f production.dvd_write) s   (inside the production)"
echo "    bare mkisofs            $(f bare_mkisofs.wall) s"
echo "    production / every command line one after another + DVD write + mkisofs:" \
    "$(f run.ratio_all 3), overhead $(f run.overhead_all 1)% of wall"
echo "    production / (titles + menu all at once + DVD write + mkisofs):" \
    "$(f run.ratio_strict 3), overhead $(f run.overhead_strict 1)% of wall (target <= 3%)"
echo "(b) menu composition        $(f compose.frames_per_second 0) frames/s ($(f compose.frames 0) frames at 720x480," \
    "thumbnails from files, encoder a sink; target >= 300)"
echo "    stage 2, real encoder   $(f stage2.wall) s"
echo "    bare encoder, from file $(f bare_encoder.wall) s   stage 2 / bare encoder $(f run.ratio_encoder 3) (target <= 1.10)"
echo "    stage 2 / bare menu all at once $(f run.ratio_menu_side 3)"
echo "(c) production thread CPU   $(f production.production_thread_cpu 3) s   $(f run.thread_cpu_percent 2)% of wall (target < 1%);" \
    "whole process $(f production.process_cpu) s"
echo "    menu stage (composing) $(f production.menu_thread_cpu 3) s; titles stage (waiting on ffmpeg)" \
    "$(f production.titles_thread_cpu 3) s of $(f production.stage_titles) s"
echo "(ratios and percentages are medians of each run's own; the rest medians of the figures)"
rm -rf "$WORK/production" "$WORK/menu/feeds" "$FRAMES"
