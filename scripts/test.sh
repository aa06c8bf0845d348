#!/usr/bin/env bash
# Sets up the machine, builds Varnix and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export VARNIX_BUILD_DIR=${VARNIX_BUILD_DIR:-build}
bash scripts/build.sh -DVARNIX_WERROR=ON "$@"
ctest --test-dir "$VARNIX_BUILD_DIR" --output-on-failure -j"$(nproc)"
