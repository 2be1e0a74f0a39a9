#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmira.
#   ./run.sh                  opens the window (under xvfb-run when there is no display)
#   ./run.sh --cli [options]  one run of velmira-cli instead; see ./run.sh --cli --help
#   ./run.sh [options]        the same: the window takes no options, so any go to velmira-cli
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh >&2
scripts/build.sh build >&2
if [ "${1:-}" = "--cli" ]; then
  shift
  exec build/cli/velmira-cli "$@"
fi
if [ $# -gt 0 ]; then
  exec build/cli/velmira-cli "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the window under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/ui/velmira
fi
exec build/ui/velmira
