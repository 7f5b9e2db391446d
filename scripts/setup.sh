#!/bin/sh
# Shared by run.sh and test.sh: installs what is missing from Debian's packages, then configures
# and builds into build/. Quick when nothing changed.
set -e

# clang, its libFuzzer and sanitizer runtimes and llvm-symbolizer build and run the fuzz targets
# (scripts/fuzz.sh).
PACKAGES="cmake ninja-build g++ pkg-config qtbase5-dev libqt5serialport5-dev libqt5svg5-dev
libudev-dev xvfb xauth xdotool imagemagick fonts-wqy-microhei openssl
clang libclang-rt-14-dev llvm"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    if [ "$(id -u)" != 0 ]; then
        SUDO="sudo"
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja
fi
cmake --build build -j"$(nproc)"
