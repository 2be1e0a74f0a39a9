#!/usr/bin/env bash
# Installs what is missing, builds, and runs velmira-cli with the options given.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh >&2
scripts/build.sh build >&2
exec build/cli/velmira-cli "$@"
