#!/usr/bin/env bash
# Installs what is needed, builds and starts the app. Extra arguments go to
# the app (e.g. --data-dir DIR, --welcome=stay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh --target pathwend
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting the app on a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/src/app/pathwend" "$@"
fi
exec "$BUILD_DIR/src/app/pathwend" "$@"
