#!/usr/bin/env python3
"""The pictures as a browser draws them: each SVG rendered to PNG by a
headless Chromium, the PNG decoded here (zlib, filters 0 to 4), and the
pixels of given colours counted in given regions.

    browser_pixels.py NETWORK_PICTURE_MAKER FIGURENET
    browser_pixels.py --network NET.svg


(a) the network picture of a 2-3-1 net trained on XOR: both ends of the
    map's colour ramp over the map, a dark ring at each pattern's dot, and
    blue and orange lines between the units;
(b) the learning curve of `figurenet --seed 1 --train 3 --curve c.svg`: the
    curve's blue across the plot's width.
With --network, the checks of (a) on a picture of a 2-input net that has
learnt XOR's patterns, written by anything (figurenet --draw, say).

Exits 77 (skipped) when no headless Chromium is installed."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
SKIP = 77


def browser():
    for name in (os.environ.get("FIGURENET_BROWSER", ""), "chromium-headless-shell", "chromium"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def render(program, svg_path, png_path, width, height, profile):
    """The SVG file drawn by the browser into png_path at width x height."""
    command = [program, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
               "--force-device-scale-factor=1", "--user-data-dir=" + profile,
               "--screenshot=" + png_path, "--window-size=%d,%d" % (width, height),
               "file://" + os.path.abspath(svg_path)]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0 or not os.path.exists(png_path):
        sys.exit("the browser did not draw %s (status %d): %s"
                 % (svg_path, result.returncode, result.stderr.decode(errors="replace")[-2000:]))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """(width, height, rows): each row a bytes of RGB triples. 8-bit RGB or
    RGBA, not interlaced, as the browser writes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file")
    at = 8
    idat = b""
    width = height = channels = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                sys.exit("a PNG of depth %d, colour type %d, interlace %d: not decoded here"
                         % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    k = 0
    for _ in range(height):
        kind = raw[k]
        line = bytearray(raw[k + 1:k + 1 + stride])
        k += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
            elif kind != 0:
                sys.exit("PNG filter %d" % kind)
        previous = line
        if channels == 4:
            line = bytearray(b for i, b in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def pixels(image, box):
    """The (r, g, b) of every pixel in box = (left, top, right, bottom)."""
    width, height, rows = image
    left, top, right, bottom = (int(round(v)) for v in box)
    for y in range(max(0, top), min(height, bottom)):
        row = rows[y]
        for x in range(max(0, left), min(width, right)):
            yield row[3 * x], row[3 * x + 1], row[3 * x + 2]


def near(colour, tolerance):
    wanted = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return lambda p: max(abs(a - b) for a, b in zip(p, wanted)) <= tolerance


def count(image, box, test, masks=()):
    total = 0
    width, height, rows = image
    left, top, right, bottom = (int(round(v)) for v in box)
    for y in range(max(0, top), min(height, bottom)):
        row = rows[y]
        for x in range(max(0, left), min(width, right)):
            if any(m[0] <= x < m[2] and m[1] <= y < m[3] for m in masks):
                continue
            if test((row[3 * x], row[3 * x + 1], row[3 * x + 2])):
                total += 1
    return total


problems = []


def check(condition, what):
    print(("ok:     " if condition else "FAILED: ") + what)
    if not condition:
        problems.append(what)


def verdict():
    """The exit status after the checks: 1 if any failed."""
    if problems:
        print("%d checks failed" % len(problems))
        return 1
    return 0


def size_of(root):
    return int(float(root.get("width"))), int(float(root.get("height")))


def group(root, name):
    for g in root.iter(SVG + "g"):
        if g.get("id") == name:
            return g
    return None


def network_picture(program, svg_path, directory):
    png_path = os.path.join(directory, "net.png")
    root = ET.parse(svg_path).getroot()
    width, height = size_of(root)
    render(program, svg_path, png_path, width, height, os.path.join(directory, "profile"))
    with open(png_path, "rb") as f:
        image = decode_png(f.read())
    check(image[:2] == (width, height), "the PNG is %dx%d as the picture is %dx%d" % (image[:2] + (width, height)))

    # The map: the region its cells cover, a little inside its frame.
    cells = list(group(root, "map")) if group(root, "map") is not None else []
    check(len(cells) > 0, "the picture has map cells")
    if cells:
        left = min(float(c.get("x")) for c in cells) + 2
        top = min(float(c.get("y")) for c in cells) + 2
        right = max(float(c.get("x")) + float(c.get("width")) for c in cells) - 2
        bottom = max(float(c.get("y")) + float(c.get("height")) for c in cells) - 2
        area = (right - left) * (bottom - top)
        low = count(image, (left, top, right, bottom), near("#ffe082", 40))
        high = count(image, (left, top, right, bottom), near("#54278f", 40))
        check(low > area / 10, "the map's colour for 0 covers %d of %d pixels (more than a tenth)" % (low, area))
        check(high > area / 10, "the map's colour for 1 covers %d of %d pixels (more than a tenth)" % (high, area))

    # Each pattern a dot with a dark ring.
    dots = list(group(root, "dots")) if group(root, "dots") is not None else []
    check(len(dots) == 4, "%d dots for XOR's 4 patterns" % len(dots))
    dark = lambda p: max(p) < 80
    for dot in dots:
        x, y, r = (float(dot.get(k)) for k in ("cx", "cy", "r"))
        ring = count(image, (x - r - 2, y - r - 2, x + r + 3, y + r + 3), dark)
        check(ring >= 10, "a dark ring of %d pixels around the dot at (%g, %g)" % (ring, x, y))

    # The lines: blue and orange pixels between the units, the circles
    # (whose fills may be blue or orange too) masked out.
    units = list(group(root, "units").iter(SVG + "circle"))
    masks = []
    for u in units:
        x, y, r = (float(u.get(k)) for k in ("cx", "cy", "r"))
        masks.append((x - r - 2, y - r - 2, x + r + 3, y + r + 3))
    xs = [float(u.get("cx")) for u in units]
    ys = [float(u.get("cy")) for u in units]
    box = (min(xs), min(ys) - 20, max(xs), max(ys) + 20)
    strokes = {line.get("stroke") for line in group(root, "weights").iter(SVG + "line")}
    check(strokes == {"#1f5fa8", "#d9480f"}, "the lines are blue and orange: %s" % sorted(strokes))
    blue = count(image, box, lambda p: p[2] - p[0] > 60, masks)
    orange = count(image, box, lambda p: p[0] - p[2] > 60 and p[0] > 150, masks)
    check(blue >= 100, "%d blue pixels of positive weights between the units" % blue)
    check(orange >= 100, "%d orange pixels of negative weights between the units" % orange)


def learning_curve(program, figurenet, directory):
    svg_path = os.path.join(directory, "c.svg")
    png_path = os.path.join(directory, "c.png")
    subprocess.run([figurenet, "--seed", "1", "--train", "3", "--curve", "c.svg"], cwd=directory, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    root = ET.parse(svg_path).getroot()
    width, height = size_of(root)
    render(program, svg_path, png_path, width, height, os.path.join(directory, "profile"))
    with open(png_path, "rb") as f:
        image = decode_png(f.read())
    check(image[:2] == (width, height), "the PNG is %dx%d as the picture is %dx%d" % (image[:2] + (width, height)))
    frame = [e for e in root.iter(SVG + "rect") if e.get("fill") == "none"][0]
    left, top = float(frame.get("x")), float(frame.get("y"))
    right, bottom = left + float(frame.get("width")), top + float(frame.get("height"))
    # The plot's width in twenty stretches: the curve's blue in nearly all.
    stretches = 20
    blue = near("#1f5fa8", 40)
    filled = 0
    for k in range(stretches):
        x0 = left + (right - left) * k / stretches
        x1 = left + (right - left) * (k + 1) / stretches
        if count(image, (x0, top + 2, x1, bottom - 2), blue) >= 10:
            filled += 1
    check(filled >= stretches - 2, "the curve's blue in %d of %d stretches of the plot's width" % (filled, stretches))


def main():
    if sys.platform != "linux":
        print("skipped: the browser check runs on Linux")
        return SKIP
    program = browser()
    if program is None:
        print("skipped: no headless Chromium (apt-get install chromium-headless-shell)")
        return SKIP
    with tempfile.TemporaryDirectory() as directory:
        if sys.argv[1] == "--network":
            network_picture(program, os.path.abspath(sys.argv[2]), directory)
        else:
            maker, figurenet = (os.path.abspath(a) for a in sys.argv[1:3])
            svg_path = os.path.join(directory, "net.svg")
            subprocess.run([maker, svg_path, "1", "50000"], check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL)
            network_picture(program, svg_path, directory)
            learning_curve(program, figurenet, directory)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
