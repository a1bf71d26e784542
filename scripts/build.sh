#!/usr/bin/env bash
# Configures (once) and builds incrementally into ./build. Warnings in the
# project's own code fail the build (PATHWEND_WERROR); set PATHWEND_WERROR=OFF
# in the environment for a local build that tolerates them.
#   bash scripts/build.sh [TARGET...]   (no target: everything; --target T also works)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}
WERROR=${PATHWEND_WERROR:-ON}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPATHWEND_WERROR="$WERROR" "${launcher[@]}"
elif ! grep -q "^PATHWEND_WERROR:BOOL=$WERROR\$" "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S . -B "$BUILD_DIR" -DPATHWEND_WERROR="$WERROR"
fi
# Bare names are targets; anything starting with "-" goes to cmake as it is.
args=()
for a in "$@"; do
  case $a in
    -*) args+=("$a") ;;
    *) if [ ${#args[@]} -gt 0 ] && [ "${args[-1]}" = --target ]; then args+=("$a"); else args+=(--target "$a"); fi ;;
  esac
done
cmake --build "$BUILD_DIR" -j"$(nproc)" "${args[@]}"
