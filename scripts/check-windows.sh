#!/bin/sh
# Compiles every source that a Windows build compiles (build/windows-sources.txt, written by CMake)
# with Debian's MinGW-w64 compiler, syntax only, against the Qt 5 headers with _WIN32 defined, so
# the code behind Q_OS_WIN (WinMain, the device-change filter, VirtualAlloc) cannot rot unseen on
# a project built and tested on Linux. The flags of each file come from the Linux build's
# compile_commands.json. Also compiles the executable's resource script (icon, version).
#     scripts/check-windows.sh [BUILD_DIR]      (a configured Qt 5 build; default build)
set -eu

# The POSIX thread model, as Qt's own MinGW builds use: the win32 one has no std::thread.
CXX=x86_64-w64-mingw32-g++-posix
WINDRES=x86_64-w64-mingw32-windres

# Compiles one source (the script calls itself for each, two at a time): the Linux command less
# the compiler and its launcher, the output, -c and the flags that mean nothing on Windows.
if [ "${1:-}" = --one ]; then
    source=$2
    line=$(awk -F '\t' -v f="$source" '$1 == f { print; exit }' "$ZINTAR_COMMANDS")
    if [ -z "$line" ]; then
        echo "FAILED: $source is not in compile_commands.json" >&2
        exit 1
    fi
    dir=$(printf '%s' "$line" | cut -f 2)
    cmd=$(printf '%s' "$line" | cut -f 3-)
    eval "set -- $cmd"
    while [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; do
        shift
    done
    flags=""
    while [ $# -gt 0 ]; do
        case "$1" in
            -o) shift ;;
            -c|-fPIC|-fPIE|-pie) ;;
            "$source") ;;
            *) flags="$flags '$(printf '%s' "$1" | sed "s/'/'\\\\''/g")'" ;;
        esac
        shift
    done
    cd "$dir"
    if ! output=$(eval "$CXX -fsyntax-only -DUNICODE -D_UNICODE $flags '$source'" 2>&1); then
        printf 'FAILED: %s\n%s\n' "$source" "$output" >&2
        exit 1
    fi
    exit 0
fi

cd "$(dirname "$0")/.."
BUILD=${1:-build}
SOURCES=$BUILD/windows-sources.txt
COMMANDS=$BUILD/compile_commands.json
for need in "$SOURCES" "$COMMANDS"; do
    [ -f "$need" ] || { echo "$need is missing: configure and build $BUILD first" >&2; exit 1; }
done
command -v "$CXX" > /dev/null || { echo "$CXX is missing: scripts/setup.sh windows" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# One line per source: the file, its directory and its compile command, tab-separated. CMake
# writes each field of compile_commands.json on a line of its own; only \" and \\ are escaped.
awk '
    /^  "directory": / { dir = $0; sub(/^  "directory": "/, "", dir); sub(/",$/, "", dir) }
    /^  "command": /   { cmd = $0; sub(/^  "command": "/, "", cmd); sub(/",$/, "", cmd) }
    /^  "file": /      { file = $0; sub(/^  "file": "/, "", file); sub(/",?$/, "", file)
                         gsub(/\\"/, "\"", cmd); gsub(/\\\\/, "\\", cmd)
                         print file "\t" dir "\t" cmd }
' "$COMMANDS" > "$WORK/commands"

count=$(grep -c . "$SOURCES")
ZINTAR_COMMANDS=$WORK/commands
export ZINTAR_COMMANDS
grep . "$SOURCES" | xargs -P "$(nproc)" -n 1 sh "$(pwd)/scripts/check-windows.sh" --one \
    2> "$WORK/failures" || true
failed=$(grep -c '^FAILED: ' "$WORK/failures" || true)
cat "$WORK/failures" >&2

RC=$(find "$BUILD" -path '*generated*' -name zintar.rc | head -n 1)
if [ -z "$RC" ] || ! "$WINDRES" "$RC" -o "$WORK/zintar-rc.o"; then
    echo "FAILED: the resource script ${RC:-zintar.rc}" >&2
    failed=$((failed + 1))
fi

echo "Windows check: $count sources and the resource script, $failed failed"
[ "$failed" = 0 ]
