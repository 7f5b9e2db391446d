#!/bin/sh
# Installs what is missing, builds, and runs every test. ZINTAR_QT=6 ./test.sh does the same
# against Qt 6, in build-qt6/. ZINTAR_SKIP_LONG_TESTS=1 leaves out the tests labelled "long"
# (minutes each).
set -e
cd "$(dirname "$0")"
./scripts/setup.sh
if [ "${ZINTAR_QT:-5}" = 6 ]; then
    cd build-qt6
else
    cd build
fi
if [ "${ZINTAR_SKIP_LONG_TESTS:-0}" = 1 ]; then
    ctest --output-on-failure -j2 -LE long "$@"
else
    ctest --output-on-failure -j2 "$@"
fi
