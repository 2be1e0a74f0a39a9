#!/usr/bin/env bash
# Configures (only when the folder is new or an option changed) and builds into
# the given folder, quietly: CMake's and the compiler's output go to
# DIR/build.log, a build that has work to do shows one progress line, and a
# failure shows where the log is and its last lines.
#   scripts/build.sh DIR [cmake options...] [-- target...]
# VELMIRA_WERROR=ON in the environment makes every warning an error (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet.sh
dir=$1
shift
options=(-DCMAKE_BUILD_TYPE=Release "-DVELMIRA_WERROR=${VELMIRA_WERROR:-OFF}")
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
mkdir -p "$dir"
log=$dir/build.log
: >"$log"

# The cached value of every -DNAME[:TYPE]=VALUE given; configure when one differs.
needs_configure() {
  [ -f "$dir/CMakeCache.txt" ] || return 0
  local option name value cached
  for option in "${options[@]}"; do
    case "$option" in
      -D*=*) ;;
      *) return 0 ;;
    esac
    name=${option#-D}
    value=${name#*=}
    name=${name%%=*}
    name=${name%%:*}
    cached=$(sed -n "s/^$name:[A-Z]*=//p" "$dir/CMakeCache.txt")
    [ "$cached" = "$value" ] || return 0
  done
  return 1
}
if needs_configure; then
  quiet_step "$log" "Configuring $dir" cmake -S . -B "$dir" "${options[@]}"
fi

build=(cmake --build "$dir" -j "$(nproc)")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
echo "== $(date '+%F %T') ${build[*]}" >>"$log"
# One line while the compiler works: CMake's percentage, rewritten in place on a
# terminal, a single note otherwise.
progress() {
  local shown=false percent=0 line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case "$line" in
      *"Building CXX object"*|*"Linking CXX"*) ;;
      *) continue ;;
    esac
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]] && [ "${BASH_REMATCH[1]}" -gt "$percent" ]; then
      percent=${BASH_REMATCH[1]}
    fi
    if [ -t 2 ]; then
      printf '\rBuilding in %s: %3d %%' "$dir" "$percent" >&2
      shown=true
    elif ! $shown; then
      echo "Building in $dir (the log: $log)" >&2
      shown=true
    fi
  done
  if $shown && [ -t 2 ]; then printf '\rBuilding in %s: done \n' "$dir" >&2; fi
  return 0
}
set +e
"${build[@]}" 2>&1 | progress
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  # The compiler's errors, not make's closing lines, are what the user needs.
  errors=$(grep -n -m 1 -E '(fatal )?error:|CMake Error|undefined reference|No rule to make' "$log" | cut -d: -f1 || true)
  echo "The build in $dir failed. The whole log: $log; the first error:" >&2
  if [ -n "$errors" ]; then
    sed -n "$((errors > 5 ? errors - 5 : 1)),$((errors + 15))p" "$log" | sed 's/^/  /' >&2
  else
    tail -n 25 "$log" | sed 's/^/  /' >&2
  fi
  exit "$status"
fi
