#!/bin/sh
# Installs what is missing, builds, and runs every test. ZINTAR_QT=6 ./test.sh does the same
# against Qt 6, in build-qt6/.
set -e
cd "$(dirname "$0")"
./scripts/setup.sh
if [ "${ZINTAR_QT:-5}" = 6 ]; then
    cd build-qt6
else
    cd build
fi
ctest --output-on-failure -j2 "$@"
