#!/usr/bin/env bash
# Sets up the machine, builds Varnix and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export VARNIX_DATA=${VARNIX_DATA:-$PWD/build/data}
export VARNIX_ROM_PATH=${VARNIX_ROM_PATH:-$PWD/../shared/roms}
if [ -x build/varnix ]; then
  exec build/varnix "$@"
fi
# Until the desktop program is built, show the headless runner on the test computer.
if [ $# -eq 0 ]; then
  export VARNIX_TEST_MACHINES=1
  set -- --machine TTestComputer --frames 500 --bench --screenshot "${TMPDIR:-/tmp}/varnix-test-computer.png"
fi
exec build/varnix-run "$@"
