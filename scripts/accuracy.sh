#!/usr/bin/env bash
# Prints the README's table of how far the run's numbers stand from the exact
# ones on the built-in network (seeded, so the same every time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test >&2
scripts/build.sh build >&2
build/bench/velmira-accuracy
