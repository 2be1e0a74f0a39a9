#!/usr/bin/env bash
# Installs the Debian packages a task needs, once: nothing happens, and nothing
# is printed, when they are all present. Non-interactive; uses sudo when not run
# as root. Says in one line what it installs and why; apt's own output goes to
# build/logs/setup.log, whose last lines are shown when the installation fails.
#   scripts/install-deps.sh [group...]
#     program  what building and running the window and velmira-cli needs (the default)
#     test     the program's and the tests' needs (openbox: a window manager for the screen test)
#     bench    the program's and the benchmarks' needs
#     fuzz     clang and its sanitizer runtime, and the libraries the fuzz targets build on
#     package  the program's and the tools that build and check the .deb and its data files
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet.sh

build_tools=(cmake g++ make pkg-config)
libraries=(libcli11-dev nlohmann-json3-dev libboost-dev librandom123-dev libigraph-dev libxml2-dev)
program=(
  "${build_tools[@]}" "${libraries[@]}" dpkg-dev
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev qt6-translations-l10n
  fonts-dejavu-core fonts-dejavu-extra xvfb xauth
)
test=("${program[@]}" libgtest-dev libgmock-dev libbenchmark-dev xdotool openbox python3-networkx python3-igraph parallel)
bench=("${program[@]}" libbenchmark-dev)
fuzz=("${build_tools[@]}" "${libraries[@]}" clang libclang-rt-dev)
package=("${program[@]}" dpkg-dev file desktop-file-utils appstream lintian)

declare -A why=(
  [program]="to build and run Velmira"
  [test]="to build and run the tests"
  [bench]="to build and run the benchmarks"
  [fuzz]="to build and run the fuzz targets"
  [package]="to build and check the .deb"
)

groups=("${@:-program}")
packages=()
need_locale=false
for group in "${groups[@]}"; do
  case "$group" in
    program) packages+=("${program[@]}") ;;
    test) packages+=("${test[@]}"); need_locale=true ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (program, test, bench, fuzz, package)" >&2; exit 2 ;;
  esac
done

# The window tests read numbers in a comma locale as well as in C.
has_locale() { locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; }
if $need_locale && ! has_locale; then
  packages+=(locales)
fi

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

reasons=()
for group in "${groups[@]}"; do reasons+=("${why[$group]}"); done
if [ ${#missing[@]} -gt 0 ]; then
  log=$(quiet_log setup)
  echo "Installing ${#missing[@]} Debian packages $(IFS=,; echo "${reasons[*]}" | sed 's/,/, /g'): ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # One update a day is enough: a second script run soon after installs from the same lists.
  stamp=build/logs/apt-updated
  if [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
    quiet_step "$log" "apt-get update" "${as_root[@]}" apt-get update -q
    touch "$stamp"
  fi
  quiet_step "$log" "apt-get install" "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    -o Dpkg::Progress-Fancy=0 -o Dpkg::Use-Pty=0 "${missing[@]}" </dev/null
fi
if $need_locale && ! has_locale; then
  log=$(quiet_log setup)
  echo "Generating the ru_RU.UTF-8 locale for the window tests" >&2
  "${as_root[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  quiet_step "$log" "locale-gen" "${as_root[@]}" locale-gen
fi
