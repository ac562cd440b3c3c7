#!/usr/bin/env bash
# Benchmark of the DVD framework: our VIDEO_TS write and ISO step against a plain copy of the same
# bytes, Debian's dvdauthor on the same titles, and bare mkisofs on the same folder.
#
#   bash bench/run.sh            full run: ~1 GB of inputs, 5 timed runs after a warm-up
#   bash bench/run.sh --smoke    tiny inputs, one run: only shows the benchmark still works
#
# Inputs are made once into bench/cache (or $BENCH_CACHE). Ratios within one run are what count:
# the machines are shared, absolute times vary.
set -euo pipefail
cd "$(dirname "$0")/.."

SMOKE=0
[ "${1:-}" = "--smoke" ] && SMOKE=1
RUNS=5
[ $SMOKE -eq 1 ] && RUNS=1

BUILD=build-bench
bash tools/setup.sh "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMARL_FRAMEWORK_ONLY=ON >/dev/null
DRIVER="$PWD/$BUILD/bench/marldvd_bench"

CACHE="${BENCH_CACHE:-$PWD/bench/cache}"
[ $SMOKE -eq 1 ] && CACHE="$CACHE/smoke"
mkdir -p "$CACHE"
WORK="$CACHE/work"

ff() { ffmpeg -v error -nostdin -y "$@"; }

# --- Inputs -----------------------------------------------------------------------------------
clip_seconds=20; title_mb=300; big_mb=1000
if [ $SMOKE -eq 1 ]; then clip_seconds=2; title_mb=0; big_mb=0; fi
if [ ! -f "$CACHE/clip.mpg" ]; then
    ff -f lavfi -i "testsrc=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
        -ac 2 -t "$clip_seconds" -target ntsc-dvd -aspect 16:9 "$CACHE/clip.mpg"
    ff -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=330:sample_rate=48000" \
        -ac 2 -t 2 -target ntsc-dvd -aspect 16:9 "$CACHE/menu.mpg"
fi
# -stream_loop repeats the clip often enough for the sizes asked (0: the clip once).
clip_bytes=$(stat -c %s "$CACHE/clip.mpg")
title_loops=$(( title_mb * 1000000 / clip_bytes ))
big_loops=$(( big_mb * 1000000 / clip_bytes ))
for i in 1 2 3; do
    [ -f "$CACHE/title$i.mpg" ] || ff -stream_loop "$title_loops" -i "$CACHE/clip.mpg" -c copy -f dvd "$CACHE/title$i.mpg"
done
[ -f "$CACHE/big.mpg" ] || ff -stream_loop "$big_loops" -i "$CACHE/clip.mpg" -c copy -f dvd "$CACHE/big.mpg"
TITLES=("$CACHE/title1.mpg" "$CACHE/title2.mpg" "$CACHE/title3.mpg")

bytes_of() { du -cb "$@" | tail -1 | cut -f1; }
SET_BYTES=$(bytes_of "$CACHE/menu.mpg" "${TITLES[@]}")

# --- Timing -----------------------------------------------------------------------------------
# Runs a command under /usr/bin/time; appends "seconds peak-kB" to the named result file.
timed() {
    local result="$1"; shift
    local out; out=$(mktemp)
    /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null 2>"$out.err" || { cat "$out.err" >&2; rm -f "$out" "$out.err"; return 1; }
    cat "$out" >>"$result"
    rm -f "$out" "$out.err"
}

fresh() { rm -rf "$WORK"; mkdir -p "$WORK/out"; }

RESULTS=$(mktemp -d)
measure() { # name, then the command; a fresh work folder before each run, one warm-up first
    local name="$1"; shift
    local i
    for ((i = 0; i <= RUNS; i++)); do
        fresh
        if [ $i -eq 0 ] && [ $SMOKE -eq 0 ]; then "$@" >/dev/null 2>&1; continue; fi
        [ $i -eq 0 ] && continue
        timed "$RESULTS/$name" "$@"
    done
}

median_time() { cut -d' ' -f1 "$RESULTS/$1" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
peak_mb() { cut -d' ' -f2 "$RESULTS/$1" | sort -n | tail -1 | awk '{printf "%.1f", $1/1024}'; }


measure ours "$DRIVER" dvd "$WORK/out" "$CACHE/menu.mpg" "${TITLES[@]}"
measure cp bash -c 'cp "$@"' _ "$CACHE/menu.mpg" "${TITLES[@]}" "$WORK/"
measure dvdauthor bash -c 'VIDEO_FORMAT=NTSC dvdauthor -o "$0/out" -t "${@}" && VIDEO_FORMAT=NTSC dvdauthor -o "$0/out" -T' \
    "$WORK" "${TITLES[@]}"
measure ours_one "$DRIVER" dvd "$WORK/out" "$CACHE/menu.mpg" "${TITLES[0]}"
measure ours_big "$DRIVER" dvd "$WORK/out" "$CACHE/menu.mpg" "$CACHE/big.mpg"

# The ISO step on one folder written once.
ISO_SRC="$CACHE/iso-src"
rm -rf "$ISO_SRC"; mkdir -p "$ISO_SRC"
"$DRIVER" dvd "$ISO_SRC" "$CACHE/menu.mpg" "${TITLES[@]}" >/dev/null
ISO_BYTES=$(bytes_of "$ISO_SRC")
measure ours_iso "$DRIVER" iso "$WORK/disc.iso" "$ISO_SRC"
measure mkisofs mkisofs -quiet -dvd-video -V Benchmark -o "$WORK/disc.iso" "$ISO_SRC"
rm -rf "$WORK"

# --- Report -----------------------------------------------------------------------------------
row() { # name, bytes
    local t; t=$(median_time "$1")
    awk -v n="$1" -v t="$t" -v b="$2" -v m="$(peak_mb "$1")" \
        'BEGIN {printf "%-10s %9.3f s %9.1f MB/s %9s MB peak\n", n, t, (t > 0 ? b / 1e6 / t : 0), m}'
}
ratio() { awk -v a="$(median_time "$1")" -v b="$(median_time "$2")" -v l="$3" 'BEGIN {printf "%-18s %6.2f\n", l, (b > 0 ? a / b : 0)}'; }

echo "Inputs: menu + 3 titles, $((SET_BYTES / 1000000)) MB; big title $(( $(bytes_of "$CACHE/big.mpg") / 1000000 )) MB; median of $RUNS runs"
row ours "$SET_BYTES"
row cp "$SET_BYTES"
row dvdauthor "$SET_BYTES"
row ours_one "$(bytes_of "$CACHE/menu.mpg" "${TITLES[0]}")"
row ours_big "$(bytes_of "$CACHE/menu.mpg" "$CACHE/big.mpg")"
row ours_iso "$ISO_BYTES"
row mkisofs "$ISO_BYTES"
ratio ours cp "ours/cp"
ratio ours dvdauthor "ours/dvdauthor"
ratio ours_iso mkisofs "ours/mkisofs"
rm -rf "$RESULTS"
