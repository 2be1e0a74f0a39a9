#!/usr/bin/env bash
# Installs the Debian packages a task needs, once: nothing happens when they are
# all present. Non-interactive; uses sudo when not run as root.
#   scripts/install-deps.sh [group...]
#     program  what building and running Velmira needs (the default)
#     test     the program's and the tests' needs (openbox: a window manager for the screen test)
#     fuzz     clang and its sanitizer runtime, for scripts/fuzz.sh
#     package  the tools that build and check the .deb and its data files
set -euo pipefail

program=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev
  libcli11-dev nlohmann-json3-dev libboost-dev
  fonts-dejavu-core fonts-dejavu-extra xvfb xauth
)
test=("${program[@]}" libgtest-dev libgmock-dev libbenchmark-dev xdotool openbox)
fuzz=(clang libclang-rt-dev)
package=(dpkg-dev file desktop-file-utils appstream lintian)

packages=()
for group in "${@:-program}"; do
  case "$group" in
    program) packages+=("${program[@]}") ;;
    test) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (program, test, fuzz, package)" >&2; exit 2 ;;
  esac
done

# The window tests read numbers in a comma locale as well as in C.
need_locale=false
for group in "${@:-program}"; do [ "$group" = test ] && need_locale=true; done
if $need_locale && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  packages+=(locales)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
if $need_locale && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  echo "Generating the ru_RU.UTF-8 locale"
  "${as_root[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
fi
