#!/usr/bin/env bash
# Configures and builds Varnix into build/ (or $VARNIX_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VARNIX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${VARNIX_BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build_dir"
