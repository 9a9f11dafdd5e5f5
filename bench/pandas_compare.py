#!/usr/bin/python3
"""VEKT against the pandas pipeline a researcher would write, on the same 1,000,000-sample split.

Runs vekt_bench for derive/all_channels_1M and export/text_default_columns_1M, then the pandas
pipeline on a synthetic split built like the benchmark's (noisy acceleration around 1 g, a
turning magnetometer field, pressure): rolling means for the static acceleration, VeDBA, ODBA,
VeSBA, pitch, roll, smoothed pressure and altitude, then to_csv. Prints both and their ratios:
derive as derived channel-samples per second, export as megabytes of file per second.

The hourly statistics the same way: stats/hourly_36_channels_1M_samples (36 channels of 10^6
samples at 40 Hz from 09:00, about seven hours, without medians) against
groupby(hour).agg([mean, min, max, std]) over the same data, printed as "statistics ratio <x>"
(pandas time over VEKT time). The benchmark leaves its channels and its table in a temporary
folder (VEKT_STATS_BENCH_DUMP); every cell of the table is checked against numpy over the same
values (each hour from its first sample to the first sample of the next, both included; standard
deviation over n; circular mean, angular spread and r for the angle columns) to the table's six
significant digits, printed as "statistics cells agree" or the cells that do not.

The equal work: derive/pandas_channels_1M derives exactly the pandas pipeline's ten channels
(static acceleration, VeDBA, ODBA, VeSBA, pitch, roll, smoothed pressure, altitude) with the same
window of 50 samples, and leaves its inputs and channels in a temporary folder
(VEKT_PANDAS_BENCH_DUMP). pandas then runs the same pipeline on those very inputs, written to give
the channels as VEKT defines them (means in counts, pitch and roll of the stored static
acceleration, the program's degree factor and altitude exponent); its wall time against VEKT's is
printed as "equal-work derive ratio <x>". Every computed sample of the ten channels is checked:
the pandas value, scaled as the channel stores it, must lie within 1e-6 (relative) of a value
that stores as VEKT's count (channels keep whole counts, rounded toward zero).

Needs numpy and pandas from Debian (python3-numpy, python3-pandas), hence the system Python.
Not part of the test suite.

    /usr/bin/python3 bench/pandas_compare.py [path/to/vekt_bench]
"""
import json
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

SAMPLES = 1_000_000
RATE_HZ = 25.0
WINDOW = 50  # samples of the running means (2 s at 25 Hz)


def vekt_figures(bench):
    out = subprocess.run(
        [bench, "--benchmark_filter=derive/all_channels_1M$|derive/all_channels_1M/|export/text_default_columns_1M",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = {b["name"].split("/iterations")[0]: b for b in json.loads(out)["benchmarks"]}
    derive = runs["derive/all_channels_1M"]
    export = runs["export/text_default_columns_1M"]
    derive_s = derive["real_time"] / 1e3 if derive["time_unit"] == "ms" else derive["real_time"] / 1e9
    return derive_s, int(derive["derived_channels"]), export["MB_per_s"], export["file_MB"]


def synthetic_split(n):
    rng = np.random.default_rng(1)
    t = np.arange(n) * 0.01
    noise = lambda: rng.integers(-600, 601, n)
    return pd.DataFrame({
        "acc_x": (800 * np.sin(t)).astype(int) + noise(),
        "acc_y": (500 * np.cos(0.7 * t)).astype(int) + noise(),
        "acc_z": 4000 + noise(),
        "mag_x": (4096 * np.cos(0.001 * t)).astype(int),
        "mag_y": (4096 * np.sin(0.001 * t)).astype(int),
        "mag_z": np.full(n, 2000),
        "pressure": 100000000 + (200000 * np.sin(0.001 * t)).astype(int) + noise(),
    })


def pandas_derive(df):
    out = pd.DataFrame(index=df.index)
    acc = df[["acc_x", "acc_y", "acc_z"]] / 4096.0
    static = acc.rolling(WINDOW, center=True).mean()
    dynamic = acc - static
    out["static_x"], out["static_y"], out["static_z"] = static["acc_x"], static["acc_y"], static["acc_z"]
    out["vedba"] = np.sqrt((dynamic ** 2).sum(axis=1))
    out["odba"] = dynamic.abs().sum(axis=1)
    out["vesba"] = np.sqrt((static ** 2).sum(axis=1))
    out["pitch"] = np.degrees(np.arctan2(static["acc_x"], np.sqrt(static["acc_y"] ** 2 + static["acc_z"] ** 2)))
    out["roll"] = np.degrees(np.arctan2(static["acc_y"], static["acc_z"]))
    hpa = df["pressure"] / 100000.0
    out["pressure_sm"] = hpa.rolling(WINDOW, center=True).mean()
    out["altitude"] = 44330.0 * (1.0 - (out["pressure_sm"] / 1013.25) ** (1 / 5.255))
    return out


EQUAL_WINDOW = 50
EQUAL_CHANNELS = ["static_x", "static_y", "static_z", "vedba", "odba", "vesba", "pitch", "roll", "pressure_sm",
                  "altitude"]
DEG_PER_RAD = 57.295780490442965  # the program's degree factor


def vekt_equal_work_run(bench, folder):
    env = dict(os.environ, VEKT_PANDAS_BENCH_DUMP=folder)
    out = subprocess.run(
        [bench, "--benchmark_filter=derive/pandas_channels_1M", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=env).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
    if not runs:
        raise SystemExit("vekt_bench: no median of derive/pandas_channels_1M")
    run = runs[0]
    scale = {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1.0}[run["time_unit"]]
    inputs = np.fromfile(os.path.join(folder, "inputs.i32"), dtype="<i4").reshape(4, SAMPLES)
    derived = np.fromfile(os.path.join(folder, "derived.i32"), dtype="<i4").reshape(len(EQUAL_CHANNELS), SAMPLES)
    return run["real_time"] / scale, inputs, derived


def pandas_equal_work(df):
    """The ten channels as VEKT defines them, in the units VEKT stores them (before rounding):
    acceleration in counts of 1/4096 g, angles x 500, pressure in counts, altitude in cm."""
    w = EQUAL_WINDOW
    out = pd.DataFrame(index=df.index)
    acc = df[["acc_x", "acc_y", "acc_z"]].astype(float)
    mean = acc.rolling(w, center=True).mean()  # counts
    static = np.trunc(mean) + 0.0  # whole counts, as the channel holds them (no negative zero)
    out["static_x"], out["static_y"], out["static_z"] = static["acc_x"], static["acc_y"], static["acc_z"]
    dynamic = acc / 4096.0 - mean / 4096.0
    out["vedba"] = np.sqrt((dynamic ** 2).sum(axis=1, skipna=False)) * 4096.0
    out["odba"] = dynamic.abs().sum(axis=1, skipna=False) * 4096.0
    out["vesba"] = np.sqrt(((mean / 4096.0) ** 2).sum(axis=1, skipna=False)) * 4096.0
    sx, sy, sz = static["acc_x"], static["acc_y"], static["acc_z"]
    pitch = np.arctan2(sx, np.sqrt(sy ** 2 + sz ** 2)) * DEG_PER_RAD
    roll = -np.arctan2(-sy, -sz) * DEG_PER_RAD
    # The program keeps the angles as single-precision degrees before scaling them.
    out["pitch"] = pitch.astype(np.float32).astype(float) * 500.0
    out["roll"] = roll.astype(np.float32).astype(float) * 500.0
    psm = np.trunc(df["pressure"].astype(float).rolling(w, center=True).mean())
    out["pressure_sm"] = psm
    out["altitude"] = (1.0 - np.exp(0.190295 * np.log(psm / (1013.25 * 100000.0)))) * 4433000.0
    return out


def stores_as(p, c, rel=1e-6):
    """Whether some value within `rel` (relative) of p stores as the count c (rounded toward zero)."""
    e = rel * np.abs(p) + 1e-9
    lo, hi = p - e, p + e
    return np.where(c > 0, (hi >= c) & (lo < c + 1), np.where(c < 0, (lo <= c) & (hi > c - 1), (lo < 1) & (hi > -1)))


def check_equal_work(expected, derived):
    """(channel, disagreeing samples, compared samples, first disagreement) per channel; the samples
    compared are those both sides compute (VEKT leaves its edges 0, pandas NaN; pitch and roll
    start at the edge margin of the compass acceleration window)."""
    rows = []
    n = SAMPLES
    h = EQUAL_WINDOW // 2
    margin = 2 * (EQUAL_WINDOW // 2)
    for k, name in enumerate(EQUAL_CHANNELS):
        first, last = (margin, n - margin - 1) if name in ("pitch", "roll") else (h, n - h - 1)
        p = expected[name].to_numpy()[first:last + 1]
        c = derived[k, first:last + 1].astype(float)
        ok = stores_as(p, c)
        bad = np.flatnonzero(~ok)
        first_bad = f"sample {first + bad[0]}: VEKT {int(c[bad[0]])}, pandas {p[bad[0]]!r}" if len(bad) else ""
        rows.append((name, len(bad), len(p), first_bad))
    return rows


STATS_SAMPLES = 1_000_000
STATS_CHANNELS = 36


def vekt_stats_run(bench, folder):
    env = dict(os.environ, VEKT_STATS_BENCH_DUMP=folder)
    out = subprocess.run(
        [bench, "--benchmark_filter=stats/hourly_36_channels_1M_samples$", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=env).stdout
    run = json.loads(out)["benchmarks"][0]
    if run.get("error_occurred"):
        raise SystemExit(f"vekt_bench: {run.get('error_message')}")
    scale = {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1.0}[run["time_unit"]]
    return run["real_time"] / scale, int(run["rows"])


def load_dump(folder):
    """The benchmark's channel values (as the program rounds them: int32 to float32 over a float32
    divisor), the channel list and the table's rows of numbers."""
    ints = np.fromfile(os.path.join(folder, "channels.i32"), dtype="<i4").reshape(STATS_CHANNELS, STATS_SAMPLES)
    channels = []
    with open(os.path.join(folder, "channels.txt")) as f:
        for line in f:
            title, divisor, circular = line.rstrip("\n").split("\t")
            channels.append((title, np.float32(divisor), circular == "1"))
    values = np.empty((STATS_SAMPLES, STATS_CHANNELS))
    for k, (_, divisor, _) in enumerate(channels):
        values[:, k] = ints[k].astype(np.float32) / divisor
    with open(os.path.join(folder, "table.csv"), newline="") as f:
        lines = f.read().split("\r\n")
    rows = [[float(x) for x in line.split(",")[:-1]] for line in lines[1:] if line]
    return values, channels, rows


def clock_seconds():
    ms = np.arange(STATS_SAMPLES, dtype=np.int64) * 25
    return ms, 9 * 3600 + ms // 1000


def expected_cells(values, channels, a, b):
    """The 216 cells of the period of samples a..b, both included (medians 0: not asked for)."""
    cells = []
    for k, (title, _, circular) in enumerate(channels):
        v = values[a:b + 1, k]
        n = len(v)
        r = 0.0
        if circular:
            s, c = np.sin(np.radians(v)).sum() / n, np.cos(np.radians(v)).sum() / n
            mean = math.degrees(math.atan2(s, c)) % 360.0
            sd = math.sqrt(np.mean((np.remainder(v - mean + 180.0, 360.0) - 180.0) ** 2))
            if title in ("Heading", "Heading Smoothed"):
                r = math.hypot(s, c)
        else:
            mean = v.mean()
            sd = v.std()
        cells += [mean, 0.0, v.min(), v.max(), sd, r]
    return cells


def check_cells(values, channels, rows):
    """Cells of the table that differ from numpy by more than the six printed digits allow."""
    ms, seconds = clock_seconds()
    starts = np.flatnonzero((ms % 1000 == 0) & (seconds % 3600 == 0))
    want_rows = len(starts) - 1
    bad = []
    if len(rows) != want_rows:
        bad.append(f"{len(rows)} rows, {want_rows} expected")
    for p, row in enumerate(rows[:want_rows]):
        a, b = starts[p], starts[p + 1]
        hour, day = seconds[a] // 3600 % 24, 1 + seconds[a] // 86400
        if row[:4] != [hour, day, 5, 2024]:
            bad.append(f"row {p}: time {row[:4]}, {[hour, day, 5, 2024]} expected")
        for j, (got, want) in enumerate(zip(row[4:], expected_cells(values, channels, a, b))):
            if abs(got - want) > 5.0001e-6 * abs(want) + 1e-12:
                bad.append(f"row {p} {channels[j // 6][0]} cell {j % 6}: {got} against {want:.9g}")
    return bad, want_rows


def pandas_stats_seconds(values):
    _, seconds = clock_seconds()
    df = pd.DataFrame(values, columns=[f"c{k}" for k in range(STATS_CHANNELS)])
    df["hour"] = seconds // 3600
    best = math.inf
    for _ in range(3):
        t0 = time.perf_counter()
        table = df.groupby("hour").agg(["mean", "min", "max", "std"])
        best = min(best, time.perf_counter() - t0)
    return best, len(table)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build-rel", "bench", "vekt_bench")
    derive_s, vekt_channels, vekt_export_mb_s, vekt_file_mb = vekt_figures(bench)

    df = synthetic_split(SAMPLES)
    t0 = time.perf_counter()
    derived = pandas_derive(df)
    pandas_derive_s = time.perf_counter() - t0
    table = pd.concat([df, derived], axis=1)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "split.csv")
        t0 = time.perf_counter()
        table.to_csv(path, sep="\t", index=False)
        pandas_export_s = time.perf_counter() - t0
        pandas_file_mb = os.path.getsize(path) / 1e6

    vekt_rate = vekt_channels * SAMPLES / derive_s
    pandas_rate = derived.shape[1] * SAMPLES / pandas_derive_s
    pandas_export_mb_s = pandas_file_mb / pandas_export_s
    print(f"split: {SAMPLES:,} samples")
    print(f"derive  VEKT   {vekt_channels} channels in {derive_s * 1e3:8.1f} ms  {vekt_rate / 1e6:10.1f} M channel-samples/s")
    print(f"derive  pandas {derived.shape[1]} channels in {pandas_derive_s * 1e3:8.1f} ms  {pandas_rate / 1e6:10.1f} M channel-samples/s")
    print(f"derive  ratio  {vekt_rate / pandas_rate:.1f}x")
    print(f"export  VEKT   {vekt_file_mb:8.1f} MB at {vekt_export_mb_s:8.1f} MB/s")
    print(f"export  pandas {pandas_file_mb:8.1f} MB at {pandas_export_mb_s:8.1f} MB/s")
    print(f"export  ratio  {vekt_export_mb_s / pandas_export_mb_s:.1f}x")
    with tempfile.TemporaryDirectory() as d:
        vekt_equal_s, inputs, vekt_derived = vekt_equal_work_run(bench, d)
    same = pd.DataFrame({"acc_x": inputs[0], "acc_y": inputs[1], "acc_z": inputs[2], "pressure": inputs[3]})
    pandas_equal_s = math.inf
    for _ in range(5):
        t0 = time.perf_counter()
        expected = pandas_equal_work(same)
        pandas_equal_s = min(pandas_equal_s, time.perf_counter() - t0)
    agreement = check_equal_work(expected, vekt_derived)
    disagree = [row for row in agreement if row[1]]
    print(f"equal-work derive VEKT   {len(EQUAL_CHANNELS)} channels in {vekt_equal_s * 1e3:8.1f} ms (median of 5)")
    print(f"equal-work derive pandas {len(EQUAL_CHANNELS)} channels in {pandas_equal_s * 1e3:8.1f} ms (best of 5)")
    if disagree:
        print(f"equal-work values DISAGREE in {len(disagree)} channels")
        for name, count, total, first in disagree:
            print(f"  {name}: {count} of {total} samples, first at {first}")
    else:
        print(f"equal-work values agree: {len(EQUAL_CHANNELS)} channels, "
              f"{sum(row[2] for row in agreement):,} samples within 1e-6")
    print(f"equal-work derive ratio {pandas_equal_s / vekt_equal_s:.1f}")
    with tempfile.TemporaryDirectory() as d:
        vekt_stats_s, vekt_rows = vekt_stats_run(bench, d)
        values, channels, rows = load_dump(d)
    pandas_stats_s, pandas_rows = pandas_stats_seconds(values)
    bad, checked = check_cells(values, channels, rows)
    print(f"statistics VEKT   {vekt_rows} hourly rows of {STATS_CHANNELS} channels in {vekt_stats_s * 1e3:8.1f} ms")
    print(f"statistics pandas {pandas_rows} hourly rows of {STATS_CHANNELS} channels in {pandas_stats_s * 1e3:8.1f} ms"
          " (the last hour incomplete)")
    if bad:
        print(f"statistics cells DISAGREE: {len(bad)}")
        for line in bad[:20]:
            print("  " + line)
    else:
        print(f"statistics cells agree: {checked} rows of {STATS_CHANNELS * 6} cells")
    print(f"statistics ratio {pandas_stats_s / vekt_stats_s:.1f}")
    return 0 if math.isfinite(vekt_rate) and not bad and not disagree else 1


if __name__ == "__main__":
    sys.exit(main())
