#!/usr/bin/env bash
# Installs the dependencies, builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (those that need a display under Xvfb), then
# runs them again on an optimised build. The fuzz targets replay their seeds in both; a clang
# build with libFuzzer then replays them again and runs each target for a short while (20 s)
# from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Line tables only (-g1): the sanitizers' reports still name file and line, and the build takes
# a quarter of the disk space of full debug information.
lean=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEKT_WERROR=ON -DVEKT_SANITIZE=ON "${lean[@]}"
cmake --build build-test -j "$(nproc)"
# The window tests share one X screen with every other test running at once: a pixel or key test
# that meets a busy moment gets one more run, and a test that fails twice fails the run.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build-test --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2
# The same suite on an optimised build, as the workbench itself is built: what the sanitizers'
# allocator or timing hide shows here. GCC 12's flow warnings at -O3 report false overflows in
# the standard library's inlined copies, so warnings do not stop this build (the build above
# holds them as errors). The tests that press "Stop" or "Cancel" while a worker writes its file
# need a worker slow enough to be caught mid-run; an optimised build often ends first, so they
# run in the sanitizer build only.
cmake -S . -B build-release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEKT_WERROR=OFF -DVEKT_BENCH=OFF
cmake --build build-release-test -j "$(nproc)"
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build-release-test --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2 -E 'OnWorker\.|BatchWorker\.'
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean[@]}" \
  -DVEKT_FUZZ=ON -DVEKT_BENCH=OFF -DVEKT_WERROR=OFF
cmake --build build-fuzz-test -j "$(nproc)" --target fuzz_all
ctest --test-dir build-fuzz-test --output-on-failure -j "$(nproc)" -R '^fuzz_'
