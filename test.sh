#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh                    the normal build, all tests
#   ./test.sh --sanitize         the same with address and undefined-behaviour sanitizers
#   ./test.sh --thread-sanitize  the tests of work on other threads (label "threads")
#                                with the thread sanitizer, in build-tsan
# Set-up is quiet (its detail in build/logs/setup.log and DIR/build.log); CTest
# prints each test's result.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

dir=build
# The program's build folder, hardened as ./run.sh and scripts/package.sh build it.
source scripts/hardening.sh
flags=("${hardening[@]}" -DVELMIRA_BUILD_TESTS=ON -DVELMIRA_BUILD_BENCH=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF)
select=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  # -O1 is what the sanitizers' own documentation suggests: stack traces stay
  # readable, and the build takes a good deal less time than at -O3.
  flags=(-DVELMIRA_BUILD_TESTS=ON -DVELMIRA_SANITIZE=ON -DVELMIRA_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG")
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
  # The soak measures resident memory, which the sanitizers' own bookkeeping swamps.
  select=(-LE soak)
elif [ "${1:-}" = "--thread-sanitize" ]; then
  dir=build-tsan
  # Only what the tests of the label build on: no program, no other test.
  flags=(-DVELMIRA_BUILD_TESTS=ON -DVELMIRA_SANITIZE_THREAD=ON -DVELMIRA_BUILD_BENCH=OFF
    "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" -- velmira_thread_tests)
  # Every report is a failure (the program exits with 66); tests/tsan.supp
  # names only what happens inside the libraries under the window.
  export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:print_suppressions=0:second_deadlock_stack=1"
  select=(-L threads)
fi
scripts/build.sh "$dir" "${flags[@]}"
export QT_QPA_PLATFORM=offscreen
# A private runtime folder of the build's own, as a desktop session gives one:
# without it Qt makes one in the temporary folder and leaves it there.
export XDG_RUNTIME_DIR="$PWD/$dir/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${select[@]}"
