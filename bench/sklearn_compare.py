#!/usr/bin/python3
"""VEKT's k-means against scikit-learn's Lloyd k-means on the same points and the same nodes.

Generates 1,000,000 points of 3 axes (ten Gaussian blobs in the -0.5 .. 0.5 cube, the scale of a
dot plot's scene) and 10 starting nodes, writes them to a temporary file of little-endian doubles
(points, then nodes) and runs vekt_bench's vis/kmeans_1M_x3_10_nodes_20_passes on that file
(VEKT_KMEANS_DATA), which makes exactly 20 Lloyd passes. Then times
KMeans(n_clusters=10, init=<the same nodes>, n_init=1, algorithm="lloyd", max_iter=20, tol=0)
on the same points (best of three fits). scikit-learn stops before 20 passes when no point
changes cluster; the times are compared per pass, and the last line is

    kmeans ratio <x>

with x = scikit-learn's time per pass / VEKT's time per pass (above 1: VEKT is faster).

Needs numpy and scikit-learn from Debian (python3-numpy, python3-sklearn), hence the system
Python. Not part of the test suite; build vekt_bench in a Release tree first:

    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release -j2 --target vekt_bench
    /usr/bin/python3 bench/sklearn_compare.py [path/to/vekt_bench]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from sklearn.cluster import KMeans

POINTS = 1_000_000
NODES = 10
PASSES = 20


def make_data():
    rng = np.random.default_rng(11)
    centres = rng.uniform(-0.4, 0.4, size=(NODES, 3))
    points = centres[np.arange(POINTS) % NODES] + rng.normal(0.0, 0.08, size=(POINTS, 3))
    # Starting nodes as the random mode makes them: whole hundredths in -1 .. 0.99.
    nodes = (rng.integers(0, 200, size=(NODES, 3)) - 100) / 100.0
    return np.ascontiguousarray(points, dtype="<f8"), np.ascontiguousarray(nodes, dtype="<f8")


def vekt_time(bench, points, nodes):
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "kmeans.bin")
        with open(data, "wb") as f:
            f.write(points.tobytes())
            f.write(nodes.tobytes())
        env = dict(os.environ, VEKT_KMEANS_DATA=data)
        out = subprocess.run(
            [bench, "--benchmark_filter=^vis/kmeans_1M_x3_10_nodes_20_passes$", "--benchmark_format=json",
             "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
            env=env, check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    best = [r for r in runs if r.get("aggregate_name") == "median"] or runs
    r = best[0]
    seconds = r["real_time"] / {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1.0}[r["time_unit"]]
    return seconds, int(r["passes"])


def sklearn_time(points, nodes):
    best = None
    passes = 0
    for _ in range(3):
        km = KMeans(n_clusters=NODES, init=nodes, n_init=1, algorithm="lloyd", max_iter=PASSES, tol=0.0)
        t0 = time.perf_counter()
        km.fit(points)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
        passes = int(km.n_iter_)
    return best, passes


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build-release", "bench", "vekt_bench")
    points, nodes = make_data()
    ours, our_passes = vekt_time(bench, points, nodes)
    theirs, their_passes = sklearn_time(points, nodes)
    print(f"vekt k-means: {ours * 1e3:.1f} ms for {our_passes} passes ({ours / our_passes * 1e3:.2f} ms a pass)")
    print(f"scikit-learn KMeans lloyd: {theirs * 1e3:.1f} ms for {their_passes} passes "
          f"({theirs / their_passes * 1e3:.2f} ms a pass)")
    print(f"kmeans ratio {(theirs / their_passes) / (ours / our_passes):.2f}")


if __name__ == "__main__":
    main()
