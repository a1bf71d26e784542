#!/usr/bin/env bash
# Configures (once) and builds incrementally into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
