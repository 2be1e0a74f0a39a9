#!/usr/bin/env bash
# Prints the README's table of how far the run's numbers stand from the exact
# ones on the built-in network (seeded, so the same every time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
scripts/build.sh build -DVELMIRA_BUILD_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF -- velmira-accuracy
build/bench/velmira-accuracy
