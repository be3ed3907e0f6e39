#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root) and
# configures and builds into the given folder.
#   scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libicu-dev
          fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipaexfont-mincho fonts-ipaexfont-gothic
          poppler-utils libgl-dev xvfb xauth qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; run as root to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# The Qt 6 module through which the programs reach fcitx5, the desktop's
# input method for typing kanji (ibus's module comes with Qt itself). The
# programs run without it, so a failed install only says so.
optional=(fcitx5-frontend-qt6)
for p in "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
  if [ "$(id -u)" -ne 0 ] || ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null 2>&1; then
    echo "Not installed: $p (needed only for typing kanji through fcitx5; see README.md)." >&2
  fi
done

# As many build jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one per core.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-}"
if [ -z "$jobs" ]; then
  jobs="$(nproc)"
elif ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "CMAKE_BUILD_PARALLEL_LEVEL must be a whole number from 1 to 9999 (it is \"$jobs\")." >&2
  exit 1
fi

build="$1"; shift
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$jobs"
