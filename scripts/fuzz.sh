#!/usr/bin/env bash
# Runs one fuzz target for a given time: scripts/fuzz.sh TARGET SECONDS
# TARGET is one of vekt, raw, text, split_list, whole_load. Builds build-fuzz with clang and
# libFuzzer, writes the seeds from the fixtures, and keeps the corpus it grows in build-fuzz/corpus.
set -euo pipefail
target=${1:?target: vekt, raw, text, split_list or whole_load}
seconds=${2:?seconds}
cd "$(dirname "$0")/.."
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEKT_FUZZ=ON -DVEKT_BENCH=OFF -DVEKT_WERROR=OFF
fi
cmake --build build-fuzz -j4 --target "fuzz_${target}" vekt_fuzz_seeds
build-fuzz/fuzz/vekt_fuzz_seeds build-fuzz/fuzz/seeds
mkdir -p "build-fuzz/corpus/${target}"
# A slow input (over 1 s) or a large allocation is a finding too.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "build-fuzz/fuzz/fuzz_${target}" -max_total_time="${seconds}" -timeout=1 -rss_limit_mb=2048 \
  -malloc_limit_mb=1024 -print_final_stats=1 "build-fuzz/corpus/${target}" "build-fuzz/fuzz/seeds/${target}"
