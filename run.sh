#!/usr/bin/env bash
# Installs what is missing, builds, and starts the general menu, which
# starts the main program on the data files beside the programs
# (build/bin/IryoData.Mdb, build/bin/YakuzaiData.Mdb; the build makes them
# empty where none exist and never writes them when they are there).
# Returns when the last program started from here has ended: the general
# menu, the main program it starts, and the general menu that the main
# program's end dialog starts again. Exit status non-zero when one of them
# could not start or ended abnormally.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build -DORVANE_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set): Orvane is a desktop program and needs one." >&2
  echo "Start it from a desktop session, or under a virtual display: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/tools/orvane_runall build/bin/OrvaneMain
