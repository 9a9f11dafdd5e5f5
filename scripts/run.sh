#!/usr/bin/env bash
# Installs the dependencies, builds a release and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEKT_TESTS=OFF -DVEKT_BENCH=OFF
cmake --build build-release --target vekt
cd build-release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./vekt
fi
exec ./vekt
