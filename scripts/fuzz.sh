#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (default 60 s) from the seed corpus in fuzz/corpus/<target>, on inputs of up
# to 1 MiB: libFuzzer's own default of 4096 bytes never reaches what only a
# large file holds (JSON nested 50 000 deep, a line of megabytes). New inputs
# go to build-fuzz/, not into the repository. Fails when a target finds a
# crash. VELMIRA_FUZZ_JOBS targets run at a time (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh fuzz
# One target for each seed corpus, and only those targets with what they link.
# -g -O1 is what libFuzzer's own documentation builds a target with: the
# inputs run about as fast as at -O2, and the build takes a good deal less time.
targets=()
for corpus in fuzz/corpus/*/; do
  corpus=${corpus%/}
  targets+=("${corpus##*/}")
done
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVELMIRA_FUZZ=ON -DVELMIRA_BUILD_TESTS=OFF -DVELMIRA_BUILD_BENCH=OFF \
  -DVELMIRA_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-g -O1 -DNDEBUG" \
  -- "${targets[@]/#/fuzz_}"
# One target on each core at a time: each runs for a fixed time, so the
# fuzzing's wall-clock time falls with the number of cores.
fuzz_one() {
  local target=$1 seconds=$2
  local work=build-fuzz/corpus-run/$target binary=build-fuzz/fuzz/fuzz_$target
  mkdir -p "$work" build-fuzz/artifacts
  [ -x "$binary" ] || { echo "no fuzz target $binary"; return 1; }
  local log
  log=$("$binary" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/"$target"- "$work" fuzz/corpus/"$target" 2>&1 |
    grep -E "^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|Done)" || true)
  printf '== %s: %s s\n%s\n' "$target" "$seconds" "$log"
  if ls build-fuzz/artifacts/"$target"-* >/dev/null 2>&1; then
    echo "$target found a failing input:" build-fuzz/artifacts/"$target"-*
    return 1
  fi
}
export -f fuzz_one
printf '%s\n' "${targets[@]}" | xargs -P "${VELMIRA_FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$seconds"
