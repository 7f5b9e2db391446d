#!/bin/sh
# Fails, listing each offending line, when a source under src/ includes a header of a folder that
# lies on its own floor or above it. The table below says which folders each folder may include
# besides itself; the CMake libraries link the same way (src/CMakeLists.txt), so the build refuses
# such an include too, but this check names the rule and runs in a second.
#     scripts/check-layers.sh              checks the sources
#     scripts/check-layers.sh --self-test  shows that the check passes on the sources and fails on
#                                          an include planted against the floors
set -eu
cd "$(dirname "$0")/.."

# folder: the folders below it that it may include, from the ground up. A folder missing here
# fails the check until it is given its place.
LAYERS='
base:
config: base
online: base
serial: config base
net: serial config base
tools: base
sending: tools config base
script: sending tools config base
transfer: base
receive: sending tools serial config base
plot: sending tools serial config base
session: net script transfer receive plot sending tools serial config online base
sessionscript: session net script transfer receive plot sending tools serial config online base
ui: config online base
receiveui: ui receive sending tools serial config online base
plotui: ui plot sending tools serial config online base
sendingui: ui sending tools config online base
toolsui: ui sending tools config online base
onlineui: ui online config base
scriptui: ui script sending tools config online base
mainwindow: scriptui receiveui plotui sendingui toolsui onlineui ui sessionscript session net script transfer receive plot sending tools serial config online base
app: mainwindow scriptui receiveui plotui sendingui toolsui onlineui ui sessionscript session net script transfer receive plot sending tools serial config online base
'

# check ROOT: every #include "folder/..." in ROOT/src against the table; prints the violations.
check() {
    find "$1/src" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
        | xargs -0 awk -v root="$1/src/" -v layers="$LAYERS" '
            BEGIN {
                n = split(layers, rows, "\n")
                for (i = 1; i <= n; i++) {
                    if (rows[i] == "")
                        continue
                    name = rows[i]; sub(/:.*/, "", name)
                    known[name] = 1
                    rest = rows[i]; sub(/^[^:]*:/, "", rest)
                    m = split(rest, lower, " ")
                    for (j = 1; j <= m; j++)
                        allowed[name, lower[j]] = 1
                }
            }
            FNR == 1 {
                file = substr(FILENAME, length(root) + 1)
                folder = file; sub(/\/.*/, "", folder)
                if (!(folder in known) && !(folder in reported)) {
                    printf "src/%s: folder %s has no place in scripts/check-layers.sh\n", file, folder
                    reported[folder] = 1
                }
            }
            /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
                target = $0
                sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
                if (folder in known && target != folder && !((folder, target) in allowed))
                    printf "src/%s:%d: %s may not include %s/: %s\n", file, FNR, folder, target, $0
            }
        '
}

if [ "${1:-}" = --self-test ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    git ls-files -z src | tar -c --null -T - -f - | tar -x -C "$work" -f -
    if [ -n "$(check "$work")" ]; then
        echo "self-test FAILED: the unchanged sources do not pass" >&2
        exit 1
    fi
    # An upward include, an include between two widget libraries, a folder without a place.
    printf '#include "mainwindow/mainwindow.h"\n' >> "$work/src/serial/spwork.cpp"
    printf '#include "receiveui/recvview.h"\n' >> "$work/src/sendingui/multisendform.cpp"
    mkdir -p "$work/src/newfolder"
    printf '#include "base/globals.h"\n' > "$work/src/newfolder/new.cpp"
    found=$(check "$work")
    for expected in 'serial may not include mainwindow/' 'sendingui may not include receiveui/' \
                    'folder newfolder has no place'; do
        case "$found" in
            *"$expected"*) ;;
            *) echo "self-test FAILED: no report of \"$expected\"" >&2
               exit 1 ;;
        esac
    done
    echo "self-test passed: the sources pass, each planted include is reported"
    exit 0
fi

found=$(check .)
if [ -n "$found" ]; then
    echo "$found" >&2
    echo "includes against the floors (see the table in scripts/check-layers.sh)" >&2
    exit 1
fi
