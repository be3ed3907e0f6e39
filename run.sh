#!/usr/bin/env bash
# Installs what is missing, builds, and starts the general menu, which
# starts the main program on the data files made by the build
# (bin/IryoData.Mdb, bin/YakuzaiData.Mdb).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build -DORVANE_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set): Orvane is a desktop program and needs one." >&2
  echo "Start it from a desktop session, or under a virtual display: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/bin/OrvaneMain
