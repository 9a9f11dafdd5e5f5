#!/usr/bin/env python3
"""Draws the VEKT tray icon: a dark tile with three stacked trace lines."""
import math, struct, sys, zlib

W = H = 64
px = [[(30, 34, 44, 255) for _ in range(W)] for _ in range(H)]
colours = [(255, 90, 80), (90, 220, 120), (90, 150, 255)]
for k, col in enumerate(colours):
    base = 14 + k * 18
    for x in range(4, W - 4):
        y = base + 6 * math.sin((x + 7 * k) / (4.0 + k)) * math.exp(-((x - 32) / 22.0) ** 2)
        for dy in (0, 1):
            yy = int(round(y)) + dy
            if 0 <= yy < H:
                px[yy][x] = col + (255,)
raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
