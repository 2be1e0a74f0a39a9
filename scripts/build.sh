#!/usr/bin/env bash
# Configures and builds into the given directory; further arguments go to CMake.
set -euo pipefail
dir=$1
shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
