#!/bin/sh
# Builds the program and its tests with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer into build-asan/, and runs the whole suite there once. Any report
# fails the test that made it, and so the run. The helper programs are left out: no test needs
# them. Optimised a little (-O1), so the build and the run stay within a few minutes of the
# usual ones.
#
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R recv
set -e
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f build-asan/build.ninja ]; then
    launcher=""
    if command -v ccache >/dev/null 2>&1; then
        launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
    cmake -S . -B build-asan -G Ninja -DZINTAR_HELPERS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" $launcher ${ZINTAR_CMAKE_OPTIONS:-}
fi
cmake --build build-asan -j"$(nproc)"

# Leaks of the libraries underneath, not ours, are listed with a reason in the suppressions file.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-asan
ctest --output-on-failure -j2 "$@"
