#!/usr/bin/env bash
# Installs the dependencies, builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (those that need a display under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEKT_WERROR=ON -DVEKT_SANITIZE=ON
cmake --build build-test -j "$(nproc)"
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build-test --output-on-failure -j "$(nproc)"
