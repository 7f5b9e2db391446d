#!/bin/sh
# Formats every tracked C++ source in place with clang-format 14 and the rules in .clang-format.
set -e
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 -i
