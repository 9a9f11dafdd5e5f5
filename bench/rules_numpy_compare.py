#!/usr/bin/python3
"""The behaviour builder's 10-term rule against the same rule as numpy boolean masks.

Runs vekt_bench for rules/10_terms_1M_samples, then the numpy version of the same work on five
int32 channels of 1,000,000 uniform samples in -4096..4096 scaled by 4096: the ten comparisons
joined as the rule joins them, then the runs of at least 5 samples with gaps of up to 2 bridged,
found with vectorised edge detection. Prints both times and their ratio.

Needs numpy from Debian (python3-numpy), hence the system Python. Not part of the test suite.

    /usr/bin/python3 bench/rules_numpy_compare.py [path/to/vekt_bench]
"""
import json
import subprocess
import sys
import time

import numpy as np

SAMPLES = 1_000_000
MIN_DURATION = 5
BLINDSPOT = 2


def vekt_ms(bench):
    out = subprocess.run([bench, "--benchmark_filter=rules/10_terms_1M_samples", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6, int(b["runs"])


def runs_of(mask):
    """Runs of True bridged over gaps of at most BLINDSPOT, kept from MIN_DURATION samples."""
    m = np.concatenate(([False], mask, [False])).astype(np.int8)
    d = np.diff(m)
    starts = np.flatnonzero(d == 1)
    ends = np.flatnonzero(d == -1) - 1
    if starts.size == 0:
        return starts, ends
    gaps = starts[1:] - ends[:-1] - 1
    join = gaps <= BLINDSPOT
    keep_start = np.concatenate(([True], ~join))
    keep_end = np.concatenate((~join, [True]))
    s, e = starts[keep_start], ends[keep_end]
    long = e - s + 1 >= MIN_DURATION
    return s[long], e[long]


def numpy_rule(c):
    x0, x1, x2, x3, x4 = (ch / 4096.0 for ch in c)
    a2 = np.abs(x2)
    mask = ((x0 > -0.9) & (x1 < 0.9) & (a2 < 0.95) & (x3 >= -0.95) & (x4 != 0)) | \
           ((x0 > 0.5) & (x1 > 0.5)) | ((a2 > 0.99) & (x3 < 0) & (x4 <= 0.1))
    return runs_of(mask)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build-release-test/bench/vekt_bench"
    rng = np.random.default_rng(7)
    channels = [rng.integers(-4096, 4097, SAMPLES, dtype=np.int32) for _ in range(5)]
    numpy_rule(channels)
    best = float("inf")
    for _ in range(10):
        t = time.perf_counter()
        s, _ = numpy_rule(channels)
        best = min(best, time.perf_counter() - t)
    ms, runs = vekt_ms(bench)
    print(f"numpy masks: {best * 1e3:8.2f} ms  ({s.size} runs)")
    print(f"vekt rule:   {ms:8.2f} ms  ({runs} runs)")
    print(f"numpy / vekt: {best * 1e3 / ms:.2f}")


if __name__ == "__main__":
    main()
