#!/bin/sh
# Builds the program and its tests with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer into build-asan/, and runs the suite there once. Any report fails the
# test that made it, and so the run; the tests that start the program itself check it too, since
# the options below reach it through the environment.
#
# Left out: the helper programs (no test needs them); the tests labelled "long" (the transfers
# against lrzsz, 13 minutes in the plain build and several times that here, whose engines the
# short transfer tests run as well); and the package test, which checks how the plain build is
# packaged (with lintian, minutes on an unstripped binary), not what the program does.
#
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R recv
#   ZINTAR_JOBS=1 scripts/sanitize.sh            builds with one job (default: one per core)
# Prints how long the build and the suite took, for CI's budget.
set -e
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f build-asan/build.ninja ]; then
    launcher=""
    if command -v ccache >/dev/null 2>&1; then
        launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
    # Line tables only (-g1): a report still names file and line, and the build takes about a
    # third less time than with full debug information, which CI pays for on every run.
    cmake -S . -B build-asan -G Ninja -DZINTAR_HELPERS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" $launcher ${ZINTAR_CMAKE_OPTIONS:-}
fi
started=$(date +%s)
cmake --build build-asan -j"${ZINTAR_JOBS:-$(nproc)}"
built=$(date +%s)
echo "sanitize.sh: build took $((built - started)) s"

# Reports about the libraries underneath, not ours, are listed with a reason in the suppressions
# files.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:suppressions=$(pwd)/scripts/asan-suppressions.txt"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-asan
status=0
ctest --output-on-failure -j2 -LE long -E '^test_package$' "$@" || status=$?
echo "sanitize.sh: suite took $(($(date +%s) - built)) s"
exit $status
