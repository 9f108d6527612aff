#!/usr/bin/env python3
"""Contrast of every HUD text and icon with the pixels behind it, in one chapter's capture.

Usage: hud_contrast.py QILUAN CHAPTER WORK_DIR. Captures the chapter's opening (frame 30) twice through the game (as
drawn, and with the bottom of the safe area raised so that the hint pill stands near the top), then for
each element compares its brightest pixels (the glyph or icon) with the median of its box (the glass or
sky behind it), as WCAG luminance contrast. Prints one line per element and the lowest; exits 1 when an
element is under 3:1.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

MIN_RATIO = 3.0
# The capture's size over the reference size (1080 x 1920): the canvas scale of the layout.
SCALE = 1.0
WIDTH = int(1080 * SCALE)


def read_rows(path, rows):
    """The first `rows` rows of an 8-bit RGB(A) PNG, as (channels, bytearray of rows)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"hud_contrast: {path} is not a PNG")
    pos, idat, width, channels = 8, [], 0, 0
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, _, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit(f"hud_contrast: {path} is not 8-bit RGB or RGBA")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
    stride = width * channels
    raw = zlib.decompressobj().decompress(b"".join(idat), rows * (stride + 1))
    out, prev = bytearray(), bytearray(stride)
    for y in range(rows):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return channels, out


def linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def box(image, x0, y0, x1, y1):
    channels, px = image
    values = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * WIDTH + x) * channels
            values.append(0.2126 * linear(px[i]) + 0.7152 * linear(px[i + 1]) + 0.0722 * linear(px[i + 2]))
    return sorted(values)


def contrast(image, x0, y0, x1, y1):
    """Within the box given in reference pixels (1080 x 1920, y down)."""
    values = box(image, *(int(v * SCALE) for v in (x0, y0, x1, y1)))
    ink, behind = values[int(0.97 * (len(values) - 1))], values[len(values) // 2]
    hi, lo = max(ink, behind), min(ink, behind)
    return (hi + 0.05) / (lo + 0.05)


def capture(qiluan, chapter, work, name, extra):
    png = os.path.join(work, f"{name}_ch{chapter}.png")
    data = os.path.join(work, f"data_{name}_ch{chapter}")
    shutil.rmtree(data, ignore_errors=True)  # a first start: the same frame every run
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([qiluan, "--size", f"{WIDTH}x{int(1920 * SCALE)}", "--chapter", str(chapter), "--capture", png,
                    "--capture-frame", "30", "--data-dir", data] + extra, check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return png


def main():
    qiluan, chapter, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    shot = read_rows(capture(qiluan, chapter, work, "hud", []), int(160 * SCALE))
    # The bottom inset lifts the safe area's bottom (and the hint pill on it) 1500 reference px up.
    lifted = read_rows(capture(qiluan, chapter, work, "lifted", ["--safe-area", f"0,0,{int(1500 * SCALE)},0"]), int(260 * SCALE))
    # Boxes in pixels of the reference layout (y down).
    elements = [("chapter name", (44, 36, 300, 78))]
    for name, right in (("codex", 340), ("restart", 252), ("chapters", 164), ("sound", 76)):
        cx = 1080 - right
        elements.append((f"{name} button", (cx - 30, 42, cx + 30, 102)))
    results = [(name, contrast(shot, *b)) for name, b in elements]
    # The status strip: the yin-yang badge (not in the prologue), the seal diamonds, the step count.
    pips = [2, 2, 2, 2, 3, 3][chapter]
    x = 44
    if chapter > 0:
        results.append(("yin-yang badge", contrast(shot, 44, 94, 88, 138)))
        x = 44 + 44 + 16
    width = 30 * pips + 10 * (pips - 1) + 20
    results.append(("seal diamonds", contrast(shot, x + 10, 100, x + width - 10, 132)))
    results.append(("step count", contrast(shot, x + width + 16 + 6, 98, x + width + 16 + 80, 134)))
    if chapter > 0:  # the prologue has no hint pill
        results.append(("hint pill", contrast(lifted, 1080 - 36 - 276 + 8, 164, 1080 - 36 - 8, 236)))
    lowest = min(results, key=lambda r: r[1])
    for name, ratio in results:
        print(f"chapter {chapter} {name}: {ratio:.2f}:1")
    print(f"chapter {chapter} lowest: {lowest[0]} {lowest[1]:.2f}:1 (at least {MIN_RATIO}:1 wanted)")
    return 1 if lowest[1] < MIN_RATIO else 0


if __name__ == "__main__":
    sys.exit(main())
