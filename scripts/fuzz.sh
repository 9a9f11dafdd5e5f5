#!/usr/bin/env bash
# Runs one fuzz target for a given time: scripts/fuzz.sh TARGET SECONDS
# TARGET is one of the names in fuzz/CMakeLists.txt (VEKT_FUZZ_TARGETS). Builds build-fuzz with
# clang and libFuzzer, writes the seeds from the fixtures, and keeps the corpus it grows in
# build-fuzz/corpus/TARGET; a crash, sanitizer report, leak, slow input or large allocation stops
# the run and leaves the input in build-fuzz/findings/TARGET.
set -euo pipefail
target=${1:?target, e.g. whole_load}
seconds=${2:?seconds}
cd "$(dirname "$0")/.."
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEKT_FUZZ=ON -DVEKT_BENCH=OFF -DVEKT_WERROR=OFF
fi
cmake --build build-fuzz -j3 --target "fuzz_${target}" vekt_fuzz_seeds
build-fuzz/fuzz/vekt_fuzz_seeds build-fuzz/fuzz/seeds
mkdir -p "build-fuzz/corpus/${target}" "build-fuzz/findings/${target}"
# An allocation over 1 GiB ends the run; an input slower than 1 s is reported ("Slowest unit") and
# kept, and one slower than TIMEOUT seconds (10 by default: a busy machine stalls now and then)
# ends the run.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "build-fuzz/fuzz/fuzz_${target}" -max_total_time="${seconds}" -timeout="${TIMEOUT:-10}" \
  -report_slow_units=1 -rss_limit_mb=3072 \
  -malloc_limit_mb=1024 -print_final_stats=1 -dict="fuzz/dict/${target}.dict" \
  -artifact_prefix="build-fuzz/findings/${target}/" \
  "build-fuzz/corpus/${target}" "build-fuzz/fuzz/seeds/${target}"
