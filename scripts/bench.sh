#!/usr/bin/env bash
# Builds and runs velmira-bench: every run of docs/performance.md, five
# repetitions each, reporting the median. Further arguments go to the benchmark
# (for example --benchmark_filter=cluster).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
scripts/build.sh build -DVELMIRA_BUILD_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF -- velmira-bench
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/bench/velmira-bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -v '_mean\|_stddev\|_cv\|propagateSizeHints'
