#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ and runs each for the given number of
# seconds, two at a time, starting from the seed corpus in fuzz/corpus/<target> (new inputs go
# to build-fuzz/corpus/<target>, the repository's seeds stay as they are). Exits non-zero when
# any target finds a crash, a sanitizer report, a leak or a broken property; the input that did
# it is kept in build-fuzz/findings/<target>/ and the run's output in build-fuzz/<target>.log.
#
#   scripts/fuzz.sh [seconds] [target...]     targets: config hex frames framecache backend receive ansi
#
# Replay one input: build-fuzz/fuzz/fuzz_<target> <file>
set -e
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"config hex frames framecache backend receive ansi"}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: the fuzz targets are not built"
    exit 0
fi
if [ ! -f build-fuzz/build.ninja ]; then
    launcher=""
    if command -v ccache >/dev/null 2>&1; then
        launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZINTAR_FUZZ=ON \
        -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher
fi
names=""
for t in $targets; do
    names="$names fuzz_$t"
done
cmake --build build-fuzz -j"$(nproc)" --target $names

run() {
    t=$1
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
    build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t/" \
        "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"build-fuzz/$t.log" 2>&1
}

# Two at a time: one per core of a small CI machine.
failed=""
set -- $targets
while [ $# -gt 0 ]; do
    first=$1
    shift
    run "$first" &
    firstPid=$!
    second=""
    if [ $# -gt 0 ]; then
        second=$1
        shift
        run "$second" &
        secondPid=$!
    fi
    wait "$firstPid" || failed="$failed $first"
    if [ -n "$second" ]; then
        wait "$secondPid" || failed="$failed $second"
    fi
done

for t in $targets; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s"
done
if [ -n "$failed" ]; then
    for t in $failed; do
        echo "fuzz_$t found a fault; the end of build-fuzz/$t.log:"
        tail -n 40 "build-fuzz/$t.log"
    done
    exit 1
fi
echo "fuzzing found nothing"
