#!/bin/sh
# Shared by run.sh, test.sh and CI: installs what is missing from Debian's packages, then
# configures and builds. Quick when nothing changed.
#     scripts/setup.sh           Qt 5 build in build/
#     ZINTAR_QT=6 scripts/setup.sh  Qt 6 build in build-qt6/, without the helper programs
#     ZINTAR_CMAKE_OPTIONS="-DZINTAR_WERROR=ON" scripts/setup.sh  configures with these options
#     scripts/setup.sh windows   only installs the MinGW-w64 compiler for scripts/check-windows.sh
set -e

# Servers on 127.0.0.1 that the network connections are tested against: socat (raw TCP and UDP,
# pseudo-terminal pairs, a shell behind a pseudo-terminal for the tests of coloured output, and
# the listener in front of sredird, which serves one connection on its standard input and
# output) and two independent remote serial port servers, ser2net and sredird.
# lrzsz is the independent peer of the file-transfer tests and benchmark.
NET_TEST_PACKAGES="socat ser2net sredird lrzsz"
# clang, its libFuzzer and sanitizer runtimes and llvm-symbolizer build and run the fuzz targets
# (scripts/fuzz.sh); clang-format-14 checks the layout of the sources (scripts/check-format.sh).
# The package test checks the Debian package with lintian, renders the manual page with man-db
# and groff and tries the shell completion with bash-completion (whose pkg-config file also says
# where the completion is installed).
BASE_PACKAGES="cmake ninja-build g++ pkg-config libudev-dev xvfb xauth xdotool imagemagick
fonts-wqy-microhei openssl dpkg-dev desktop-file-utils appstream clang libclang-rt-14-dev llvm
clang-format-14 lintian man-db groff-base bash-completion $NET_TEST_PACKAGES"
# lupdate and lrelease (the .ts of the English interface into the .qm built into the program) and
# their CMake functions: qttools5-dev-tools and qttools5-dev for Qt 5, qt6-l10n-tools and
# qt6-tools-dev for Qt 6. Scripts run in Qt's JavaScript engine: qtdeclarative5-dev and
# qt6-declarative-dev.
QT5_PACKAGES="qtbase5-dev libqt5serialport5-dev libqt5svg5-dev qttools5-dev-tools qttools5-dev
qtdeclarative5-dev"
QT6_PACKAGES="qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins qt6-l10n-tools
qt6-tools-dev qt6-declarative-dev"
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64"

install_missing() {
    missing=""
    for p in "$@"; do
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
}

cd "$(dirname "$0")/.."

if [ "${1:-}" = windows ]; then
    install_missing $WINDOWS_PACKAGES
    exit 0
fi

QT=${ZINTAR_QT:-5}
case "$QT" in
    5) install_missing $BASE_PACKAGES $QT5_PACKAGES
       BUILD=build
       OPTIONS="" ;;
    6) install_missing $BASE_PACKAGES $QT6_PACKAGES
       BUILD=build-qt6
       OPTIONS="-DZINTAR_HELPERS=OFF" ;;
    *) echo "ZINTAR_QT must be 5 or 6" >&2
       exit 1 ;;
esac

if [ ! -f "$BUILD/build.ninja" ] || [ -n "${ZINTAR_CMAKE_OPTIONS:-}" ]; then
    LAUNCHER=""
    if command -v ccache > /dev/null; then
        LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
    cmake -S . -B "$BUILD" -G Ninja -DZINTAR_QT="$QT" $OPTIONS $LAUNCHER ${ZINTAR_CMAKE_OPTIONS:-}
fi
cmake --build "$BUILD" -j"$(nproc)"
