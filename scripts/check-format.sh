#!/bin/sh
# Fails, listing the files, when a tracked C++ source differs from what clang-format 14 makes of
# it with the rules in .clang-format (scripts/format.sh fixes them).
set -e
cd "$(dirname "$0")/.."
status=0
for file in $(git ls-files '*.cpp' '*.h'); do
    if ! clang-format-14 --dry-run --Werror "$file" > /dev/null 2>&1; then
        echo "not formatted: $file" >&2
        status=1
    fi
done
exit $status
