#!/usr/bin/env python3
"""The learning curve's picture, read by an XML parser: a self-contained SVG
whose line follows the CSV curve of the same runs on its logarithmic axis."""
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
binary = os.path.abspath(sys.argv[1])
runs = 3

with tempfile.TemporaryDirectory() as directory:
    for name in ("curve.svg", "curve.csv"):
        subprocess.run([binary, "--seed", "1", "--train", str(runs), "--exact", "--curve", name],
                       cwd=directory, check=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(directory, "curve.svg"), "rb") as f:
        raw = f.read()
    with open(os.path.join(directory, "curve.csv")) as f:
        rows = [line.split(",") for line in f.read().splitlines()[1:]]

problems = []
def check(condition, what):
    if not condition:
        problems.append(what)

root = ET.fromstring(raw)
check(root.tag == SVG + "svg", "the root is not an svg element")
elements = list(root.iter())
# Self-contained: no scripts, no links, no external fonts or pictures.
check(not any(e.tag in (SVG + "script", SVG + "image", SVG + "style", SVG + "a") for e in elements),
      "a script, image, style or link element")
check(not any("href" in key for e in elements for key in e.attrib), "an href attribute")
check(b"url(" not in raw and b"@import" not in raw, "an external reference")
check(raw.count(b"http://") == 1, "an address besides the namespace")

title = root.find(SVG + "title").text
check("seed 1" in title and "20 patterns" in title, "the title names neither the seed nor the patterns: " + title)
texts = [e.text or "" for e in root.iter(SVG + "text")]
for wanted in ("mean squared error (log scale)", "training step (all runs one after another)", "run 1", "run 3",
               "dashed lines: where each run ends", "0.01", "0.001", "0", "30000"):
    check(wanted in texts, "no text " + repr(wanted))

dashed = [e for e in root.iter(SVG + "line") if "stroke-dasharray" in e.attrib]
check(len(dashed) == runs - 1, "%d run boundaries for %d runs" % (len(dashed), runs))
dots = list(root.iter(SVG + "circle"))
check(len(dots) == runs, "%d dots for %d runs" % (len(dots), runs))

# The line: one vertex per row of the CSV, x along the steps where the
# labels of the step axis put them (inside the frame, clear of its edges),
# y where the decade labels put the error.
frame = [e for e in root.iter(SVG + "rect") if e.get("fill") == "none"][0]
frame_left = float(frame.get("x"))
frame_right = frame_left + float(frame.get("width"))
step_x = {}
for e in root.iter(SVG + "text"):
    if e.get("y") == "452.0":
        step_x[int(e.text)] = float(e.get("x"))
check(0 in step_x and 30000 in step_x, "no step labels 0 and 30000: " + repr(sorted(step_x)))
left = step_x.get(0, frame_left)
right = left + (step_x.get(30000, frame_right) - left) * int(rows[-1][0]) / 30000
check(frame_left < left and right < frame_right, "the line touches the frame's edges")
def decades(picture):
    """Where the labels of the powers of ten (0.001, 1e-5) put their errors."""
    at = {}
    for e in picture.iter(SVG + "text"):
        if e.get("x") == "82.0":
            value = float(e.text)
            decade = round(math.log10(value))
            if abs(value - 10.0 ** decade) <= 1e-9 * value:
                at[decade] = float(e.get("y")) - 4
    return at
def follows(picture, line, rows, column):
    """The worst distance of a polyline's vertices from the CSV's column."""
    decade_y = decades(picture)
    check(len(decade_y) >= 2, "fewer than two decades labelled")
    vertices = [tuple(map(float, p.split(","))) for p in line.get("points").split()]
    check(len(vertices) == len(rows), "%d vertices for %d rows" % (len(vertices), len(rows)))
    (low, y_low), (high, y_high) = sorted(decade_y.items())[0], sorted(decade_y.items())[-1]
    last_step = int(rows[-1][0])
    worst = 0.0
    for (x, y), row in zip(vertices, rows):
        expected_x = left + (right - left) * int(row[0]) / last_step
        expected_y = y_low + (y_high - y_low) * (math.log10(float(row[column])) - low) / (high - low)
        worst = max(worst, abs(x - expected_x), abs(y - expected_y))
    check(worst <= 0.06, "a vertex %.3f pixels away from its point" % worst)
    return len(vertices), worst

lines = list(root.iter(SVG + "polyline"))
check(len(lines) == 1, "%d lines without a held-out set" % len(lines))
check(all(d in decades(root) for d in (-1, -2, -3)), "no labels 0.1, 0.01 and 0.001")
count, worst = follows(root, lines[0], rows, 1)

# With a held-out set (five of the built-in patterns, their inputs moved a
# little), where the program takes one: a second line, dashed, that follows
# the CSV's third column, and a legend naming both sets.
held_out = "not drawn: this build takes no --test"
with tempfile.TemporaryDirectory() as directory:
    printed = subprocess.run([binary, "--print-patterns"], capture_output=True, text=True, check=True).stdout
    patterns = [[v for v in l.replace(",", " ").split()] for l in printed.splitlines()
                if l.strip() and not l.startswith("#")][:5]
    with open(os.path.join(directory, "held.txt"), "w") as f:
        for values in patterns:
            f.write(" ".join(str(round(float(v) * 0.9, 6)) if k < 6 else v for k, v in enumerate(values)) + "\n")
    results = [subprocess.run([binary, "--seed", "1", "--train", str(runs), "--exact", "--test", "held.txt",
                               "--curve", name], cwd=directory, stdin=subprocess.DEVNULL, capture_output=True)
               for name in ("curve.svg", "curve.csv")]
    if all(r.returncode == 0 for r in results):
        with open(os.path.join(directory, "curve.svg"), "rb") as f:
            tested = ET.fromstring(f.read())
        with open(os.path.join(directory, "curve.csv")) as f:
            tested_rows = [l.split(",") for l in f.read().splitlines()[1:]]
        check(all(len(r) == 3 for r in tested_rows), "a held-out curve's CSV without its third column")
        by_colour = {e.get("stroke"): e for e in tested.iter(SVG + "polyline")}
        check(len(by_colour) == 2, "%d lines with a held-out set" % len(by_colour))
        training = [e for c, e in by_colour.items() if "stroke-dasharray" not in e.attrib]
        dashed = [e for c, e in by_colour.items() if "stroke-dasharray" in e.attrib]
        check(len(training) == 1 and len(dashed) == 1, "not one solid line and one dashed")
        if len(training) == 1 and len(dashed) == 1 and all(len(r) == 3 for r in tested_rows):
            texts = [e.text or "" for e in tested.iter(SVG + "text")]
            check(any(t.startswith("held-out set (held.txt)") for t in texts), "no legend naming held.txt")
            check(any(t.startswith("training set (") for t in texts), "no legend naming the training set")
            follows(tested, training[0], tested_rows, 1)
            follows(tested, dashed[0], tested_rows, 2)
            held_out = "the held-out line follows its column too"
    else:
        message = results[0].stderr.decode("utf-8", "replace")
        check(results[0].returncode == 2 and "--test" in message, "--test refused: " + message)

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("the picture is well-formed SVG; %d vertices follow the curve within %.3f pixels; held-out set: %s"
      % (count, worst, held_out))
