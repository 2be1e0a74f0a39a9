#!/usr/bin/env bash
# Installs what the program needs, builds the window and velmira-cli, and starts Velmira.
#   ./run.sh                  opens the window (under xvfb-run when there is no display)
#   ./run.sh --cli [options]  one run of velmira-cli instead; see ./run.sh --cli --help
#   ./run.sh [options]        the same: the window takes no options, so any go to velmira-cli
# Set-up is quiet: its detail goes to build/logs/setup.log and build/build.log,
# shown only when something fails. Nothing of the tests is installed or built.
# Paths in the options mean what they mean in the folder the command was typed in.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")" && pwd -P)
cd "$root"
scripts/install-deps.sh program
# The tests' libraries are made unfindable, so that what runs here is proved
# never to need them, even on a machine that has them. Hardened as the .deb is.
source scripts/hardening.sh
scripts/build.sh build "${hardening[@]}" -DVELMIRA_BUILD_TESTS=OFF -DVELMIRA_BUILD_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -- velmira velmira-cli

# A desktop session gives every program a private runtime folder; outside one,
# Qt warns about its absence, so give it one as the session would.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/velmira-runtime-$(id -u)
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

cd "$here"
if [ "${1:-}" = "--cli" ]; then
  shift
  exec "$root/build/cli/velmira-cli" "$@"
fi
if [ $# -gt 0 ]; then
  exec "$root/build/cli/velmira-cli" "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the window under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/ui/velmira"
fi
exec "$root/build/ui/velmira"
