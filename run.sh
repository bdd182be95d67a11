#!/usr/bin/env bash
# Installs what is missing, builds Tallyquill and starts it. The program
# folder is build/ (the executable's folder); its data lives in build/Data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tallyquill
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tallyquill on a virtual display (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./build/tallyquill
fi
exec ./build/tallyquill
