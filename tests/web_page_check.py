#!/usr/bin/env python3
"""The page opened from disk in headless Chromium, with settings in its
address, against the console program run with the same settings:

- its weight-file element is the console's --exact --save file byte for
  byte, its report the console's --report, and its answer element the
  dialogue's, for several shapes and seeds; with held-out patterns, the
  report's held-out errors and the curve's held-out line are the console's;
- a weight file loaded back and trained on gives the console's --load run;
- bad settings, patterns, weight files and figures show the console's
  messages, a NUL in them too, and a bad runs value is quoted as the console
  quotes a value;
- its screenshot shows the pictures: the curve's line, the decision map's
  two colours and the weights' blue and orange lines, counted in pixels.

    web_page_check.py PAGE FIGURENET [SCREENSHOT]

The screenshot of the XOR net (2-3-1) is written to SCREENSHOT if given, and
docs/figurenet-page.png, the README's, is checked the same way.

Exits 77 (skipped) when no headless Chromium is installed."""
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse
from xml.etree import ElementTree

import browser_pixels
import devtools_pipe

SKIP = 77
XOR = "0 0 0\n0 1 1\n1 0 1\n1 1 0\n"
HELD_OUT = "0 0 0.1\n1 1 0.2\n0.5 0.5 1\n"
HERE = os.path.dirname(os.path.abspath(__file__))

check = browser_pixels.check


class Page:
    """The page in one browser, opened afresh for each set of settings."""

    def __init__(self, program, path, profile):
        self.browser = devtools_pipe.Browser(program, profile, width=1300, height=1000)
        self.path = path

    def open(self, settings):
        # By way of a blank page: a new address that differs in its part
        # after '#' alone would not load the page afresh.
        self.browser.open("about:blank")
        self.browser.wait_for('location.href === "about:blank"')
        self.browser.open("file://" + self.path + "#" + urllib.parse.urlencode(settings))
        # The page is idle once its module is set up and the runs are done.
        if not self.browser.wait_for('document.body.dataset.state === "idle"', 300):
            raise RuntimeError("the page did not finish %r" % settings)

    def text(self, element):
        return self.browser.evaluate("document.getElementById(%s).textContent" % json.dumps(element))

    def shown_error(self):
        """The error element once it says something ("" if it never does)."""
        self.browser.wait_for('document.getElementById("error").textContent !== ""', 30)
        return self.text("error")

    def run(self, script, seconds=300):
        """Runs the page's own script, then waits until the page is idle."""
        self.browser.evaluate(script)
        if not self.browser.wait_for('document.body.dataset.state === "idle"', seconds):
            raise RuntimeError("the page did not finish %s" % script)

    def close(self):
        self.browser.close()


def console(figurenet, directory, settings, load=None, curve_name="c.csv"):
    """The console's --exact --save file for the settings, its answer to the
    figure, the lines of its --curve file (17 digits; a picture if
    `curve_name` ends in .svg) and its --report (on standard error); from
    the weights in `load` where given."""
    arguments = [figurenet, "--exact", "--report", "--save", "w.txt", "--curve", curve_name, "--train",
                 settings["runs"]]
    arguments += ["--seed", settings["seed"]] if load is None else ["--load", load]
    for key in ("rate", "steps") if load is not None else ("shape", "rate", "steps", "hidden-activation",
                                                             "output-activation", "momentum"):
        if key in settings:
            arguments += ["--" + key, settings[key]]
    for flag in ("shuffle", "scale"):
        if load is None and settings.get(flag) == "1":
            arguments.append("--" + flag)
    for key in ("patterns", "test"):
        if key in settings:
            with open(os.path.join(directory, key + ".txt"), "w") as f:
                f.write(settings[key])
            arguments += ["--" + key, key + ".txt"]
    report = subprocess.run(arguments, cwd=directory, check=True, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).stderr.decode()
    with open(os.path.join(directory, "w.txt")) as f:
        weights = f.read()
    with open(os.path.join(directory, curve_name)) as f:
        curve = f.read().split("\n")
    dialogue = subprocess.run([figurenet, "--load", "w.txt", "--save", "v.txt"], cwd=directory, check=True,
                              input=("0\n" + settings["figure"].replace(",", " ") + "\n0\n1\n").encode(),
                              stdout=subprocess.PIPE).stdout.decode()
    outputs = [line for line in dialogue.split("\n")
               if line and not line.startswith("Do you") and line != "Input figure"]
    return weights, "".join(line + "\n" for line in outputs), curve, report


def console_message(figurenet, directory, arguments, files):
    """What the console writes on standard error for those arguments."""
    for name, text in files.items():
        with open(os.path.join(directory, name), "w") as f:
            f.write(text)
    result = subprocess.run([figurenet] + arguments, cwd=directory, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return result.stderr.decode().rstrip("\n")


def same_bits(page, figurenet, directory):
    cases = [
        {"seed": "1", "runs": "1", "figure": "0.6,0.6,0.6,0.6,0.25,0.28"},
        {"seed": "4000000000", "runs": "2", "steps": "333", "figure": "0.1,0.2,0.3,0.4,0.5,0.6"},
        {"shape": "2-3-1", "seed": "3", "rate": "0.5", "steps": "100", "runs": "3", "patterns": XOR, "figure": "0,1"},
        {"shape": "2-4-3-1", "seed": "7", "rate": "2", "steps": "37", "runs": "2", "patterns": XOR, "figure": "1,1"},
        # Held out: 25 passes a run, so that the page keeps every point of
        # its curve and draws the console's picture.
        {"shape": "2-3-1", "seed": "8", "rate": "0.9", "steps": "100", "runs": "3", "patterns": XOR,
         "test": HELD_OUT, "figure": "1,0"},
        {"shape": "6-3-2", "seed": "11", "runs": "0", "figure": "1,0,1,0,1,0"},
        # The training choices: every activation, momentum and the shuffle.
        {"shape": "2-4-1", "seed": "12", "rate": "0.3", "steps": "6", "runs": "4", "patterns": XOR, "figure": "1,0",
         "hidden-activation": "tanh", "output-activation": "linear", "momentum": "0.75", "shuffle": "1"},
        {"shape": "2-5-2-1", "seed": "13", "rate": "0.1", "steps": "9", "runs": "3", "patterns": XOR, "figure": "0,1",
         "hidden-activation": "relu", "output-activation": "tanh"},
        # Scaled columns: the answer comes back in the targets' units.
        {"shape": "2-3-1", "seed": "14", "rate": "0.5", "steps": "40", "runs": "2", "figure": "150,2",
         "patterns": "100 1 1000\n300 2 3000\n200 3 2500\n", "scale": "1", "output-activation": "linear"},
        # A million weights: their file of 20 MB, the pictures, and no trace.
        {"shape": "6-1000-1000-2", "seed": "1", "steps": "20", "runs": "3", "figure": "1,1,1,1,1,1"},
    ]
    for settings in cases:
        page.open(settings)
        weights, answer, console_rows, report = console(figurenet, directory, settings)
        what = "%s seed %s, %s runs%s%s" % (settings.get("shape", "6-10-10-2"), settings["seed"], settings["runs"],
                                            ", held out" if "test" in settings else "",
                                            "".join(", %s %s" % (key, settings[key]) for key in
                                                    ("hidden-activation", "output-activation", "momentum", "shuffle",
                                                     "scale")
                                                    if key in settings))
        check(page.text("weight-file") == weights, what + ": the page's weights are the console's, byte for byte")
        check(page.text("report") == report and ("held-out" in report) == ("test" in settings),
              what + ": the page's report is the console's --report %r (shown: %r)" % (report, page.text("report")))
        check(page.text("answer") == answer, what + ": the page answers %r as the console" % page.text("answer"))
        check(page.text("error") == "", what + ": no error shown (%r)" % page.text("error"))
        if settings.get("shape") == "6-1000-1000-2":
            check(page.text("trace").startswith("No trace: the net 6-1000-1000-2 has 1010002 weights"),
                  what + ": no trace of a net so large")
        # The curve: the console's points, the start and each run's end among them.
        rows = page.browser.evaluate('textOf("curve")', wait=True).split("\n")
        steps = int(settings.get("steps", "10000"))
        ends = {str(steps * k) for k in range(int(settings["runs"]) + 1)}
        check(rows[0] == console_rows[0] and set(rows) <= set(console_rows) and
              ends <= {row.split(",")[0] for row in rows[1:]},
              what + ": the page's %d curve points are the console's, each run's end among them" % (len(rows) - 2))
        if "test" in settings:
            picture = "\n".join(console(figurenet, directory, settings, curve_name="c.svg")[2])
            drawn = [[line.get(k) for k in ("stroke", "stroke-dasharray", "points")]
                     for line in ElementTree.fromstring(picture).iter("{http://www.w3.org/2000/svg}polyline")]
            shown = page.browser.evaluate('Array.from(document.querySelectorAll("#curve polyline"), (line) =>'
                                          ' ["stroke", "stroke-dasharray", "points"].map((k) => line.getAttribute(k)))')
            check(len(drawn) == 2 and drawn[0][1] is not None and shown == drawn,
                  what + ": the page draws the console's held-out line and training line, point for point")

    # Weights loaded back: the console's file of one run, then two more runs
    # from it in each.
    first = {"shape": "2-3-1", "seed": "5", "rate": "0.7", "steps": "200", "runs": "1", "patterns": XOR,
             "figure": "1,0"}
    page.open(dict(first, runs="2"))
    loaded, _, _, _ = console(figurenet, directory, first)
    os.replace(os.path.join(directory, "w.txt"), os.path.join(directory, "loaded.txt"))
    page.run('document.getElementById("runs").value = "2"; document.getElementById("rate").value = "1.5";'
             ' loadWeights(%s, "loaded.txt")' % json.dumps(loaded))
    check(page.text("weight-file") == loaded, "a weight file loaded back is the page's weights")
    page.run("train()")
    weights, answer, console_rows, report = console(figurenet, directory, dict(first, runs="2", rate="1.5"),
                                                    load="loaded.txt")
    check(page.text("weight-file") == weights, "two runs from the loaded weights give the console's --load run")
    check(page.text("report") == report, "and the console's --report (shown: %r)" % page.text("report"))
    check(page.text("answer") == answer, "and the console's answer")
    rows = page.browser.evaluate('textOf("curve")', wait=True).split("\n")
    check(rows[1] == console_rows[1] and set(rows) <= set(console_rows),
          "and a curve of its own from the loaded weights, the console's")


def curve_and_stop(page, figurenet, directory):
    # The curve: each point the page keeps is the console's --curve point at
    # that step, digit for digit, the end of each run among them.
    page.open({"seed": "1", "runs": "2", "figure": "0,0,0,0,0,0"})
    rows = page.browser.evaluate('textOf("curve")', wait=True).split("\n")
    subprocess.run([figurenet, "--seed", "1", "--train", "2", "--exact", "--curve", "c.csv", "--save", "w.txt"],
                   cwd=directory, check=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(directory, "c.csv")) as f:
        console_rows = f.read().split("\n")
    check(rows[0] == console_rows[0] and set(rows) <= set(console_rows),
          "the page's %d curve points are among the console's %d" % (len(rows) - 2, len(console_rows) - 2))
    ends = [row for row in console_rows if row.startswith(("10000,", "20000,"))]
    check(len(ends) == 2 and set(ends) <= set(rows), "the page's curve has the end of each run")
    # Six digits: the console's weight file without --exact.
    subprocess.run([figurenet, "--seed", "1", "--train", "2", "--save", "six.txt"], cwd=directory, check=True,
                   stdin=subprocess.DEVNULL)
    with open(os.path.join(directory, "six.txt")) as f:
        check(page.browser.evaluate('textOf("six")', wait=True) == f.read(),
              "the six-digit weight file is the console's")

    # Runs whose last pass is short: 4000 steps over 3 patterns, 1333 passes
    # and one of a step, 1334 points a run, kept every 23rd (1334 = 23 * 58).
    three = "0 0 0\n0 1 1\n1 0 1\n"
    page.open({"shape": "2-3-1", "seed": "4", "steps": "4000", "runs": "3", "patterns": three, "figure": "0,0"})
    rows = page.browser.evaluate('textOf("curve")', wait=True).split("\n")
    ends = [row.split(",")[0] for row in rows if row.split(",")[0] in ("4000", "8000", "12000")]
    with open(os.path.join(directory, "three.txt"), "w") as f:
        f.write(three)
    subprocess.run([figurenet, "--shape", "2-3-1", "--patterns", "three.txt", "--seed", "4", "--steps", "4000",
                    "--train", "3", "--exact", "--curve", "c.csv", "--save", "w.txt"], cwd=directory, check=True,
                   stdin=subprocess.DEVNULL)
    with open(os.path.join(directory, "c.csv")) as f:
        console_rows = f.read().split("\n")
    check(ends == ["4000", "8000", "12000"] and len(rows) < 400 and set(rows) <= set(console_rows),
          "short last passes: the end of each run among the page's %d points" % (len(rows) - 2))

    # Many runs: the page answers while it trains, and Stop ends it after
    # the run at hand, with the console's weights for the runs done.
    page.browser.open("about:blank")
    page.browser.wait_for('location.href === "about:blank"')
    page.browser.open("file://" + page.path + "#seed=9&runs=100000")
    page.browser.wait_for('document.getElementById("report").textContent.includes("training run 3:")')
    slowest = 0.0
    for _ in range(20):
        began = time.monotonic()
        page.browser.evaluate("document.getElementById('progress').textContent")
        slowest = max(slowest, time.monotonic() - began)
    check(slowest < 0.5, "the page answers within %.3f s while it trains" % slowest)
    page.browser.evaluate('document.getElementById("figure").value = "1,0,0,0,0,0"; ask()')
    page.browser.wait_for('document.getElementById("answer").textContent !== ""', 30)
    page.run('document.getElementById("stop").click()', 30)
    progress = page.text("progress")
    done = progress.split(" ")[0]
    check(progress == done + " runs trained" and 3 <= int(done) < 100000, "Stop ends the runs: %r" % progress)
    weights, answer, _, _ = console(figurenet, directory, {"seed": "9", "runs": done, "figure": "1,0,0,0,0,0"})
    check(page.text("weight-file") == weights, "the weights after Stop are the console's after %s runs" % done)
    check(page.text("answer") == answer, "a figure asked during the runs is answered, at the end by the last weights")


def messages(page, figurenet, directory):
    # Bad settings: the console's own message for the same option.
    for key, value, option in [("shape", "2-x-1", "--shape"), ("rate", "fast", "--rate"),
                               ("steps", "-5", "--steps"), ("seed", "1.5", "--seed")]:
        page.open({key: value, "runs": "1"})
        expected = console_message(figurenet, directory, [option, value, "--train", "1"], {})
        check(page.text("error") == expected.split("\n")[0],
              "%s=%s shows the console's message %r (shown: %r)" % (key, value, expected, page.text("error")))
    # A bad runs value, quoted as the console quotes a bad --train value.
    for value in ['2"x', "C:\\x41", "\u00e9\x01"]:
        page.open({"runs": value})
        said = console_message(figurenet, directory, ["--train", value], {}).split("\n")[0]
        quoted = said.partition(", not ")[2]
        check(quoted != "" and page.shown_error() == "figurenet: runs needs a whole number from 0 to 999999, not " +
              quoted, "runs=%r is quoted as the console quotes it, %s (shown: %r)" % (value, quoted, page.text("error")))
    # A bad setting after a good run: the message, and the net, its pictures
    # and its report as they were.
    page.open({"shape": "2-3-1", "seed": "1", "patterns": XOR, "runs": "2"})
    before = [page.text(e) for e in ("weight-file", "report", "answer", "curve")]
    page.run('document.getElementById("shape").value = "2-0-1"; start()')
    check(page.text("error").startswith("figurenet: --shape needs layer sizes") and
          [page.text(e) for e in ("weight-file", "report", "answer", "curve")] == before,
          "a bad setting after a run shows the message and keeps the net, its report and its pictures")
    # Settings changed after the start: no training with the old ones.
    page.run('document.getElementById("shape").value = "2-3-1"; document.getElementById("rate").value = "0.9";'
             ' train()')
    check(page.text("error") == "figurenet: the settings have changed since the net was trained: Start afresh to "
          "train with them" and page.text("weight-file") == before[0],
          "changed settings are not trained with silently (shown: %r)" % page.text("error"))
    # Bad patterns and held-out patterns: the console's message, the name
    # aside.
    bad = "0 0 0\n0 1 x\n"
    for key, option in [("patterns", "--patterns"), ("test", "--test")]:
        page.open({"shape": "2-3-1", "patterns": XOR, key: bad, "runs": "1"})
        arguments = ["--shape", "2-3-1", "--train", "1", "--report", option, "bad.txt"]
        arguments += ["--patterns", "x.txt"] if key == "test" else []
        expected = console_message(figurenet, directory, arguments, {"x.txt": XOR, "bad.txt": bad})
        name = "the pasted patterns" if key == "patterns" else "the pasted held-out patterns"
        check(page.text("error") == expected.replace('"bad.txt"', '"%s"' % name),
              "bad %s show the console's message (shown: %r)" % (key, page.text("error")))
    nul_bytes(page, figurenet, directory)
    # Patterns of another shape.
    page.open({"shape": "3-2-1", "patterns": XOR, "runs": "1"})
    check(page.text("error").startswith("figurenet: cannot read patterns from \"the pasted patterns\": "),
          "patterns of another shape are refused (shown: %r)" % page.text("error"))
    # A weight file with a fault: the console's message; the net unchanged.
    page.open({"shape": "2-3-1", "seed": "1", "patterns": XOR, "runs": "1"})
    before = page.text("weight-file")
    broken = before.replace(",", ";", 1)
    expected = console_message(figurenet, directory, ["--load", "broken.txt", "--train", "1", "--save", "o.txt"],
                               {"broken.txt": broken})
    page.run("loadWeights(%s, \"broken.txt\")" % json.dumps(broken))
    check(page.text("error") == expected, "a broken weight file shows the console's message (shown: %r)"
          % page.text("error"))
    check(page.text("weight-file") == before, "and the net keeps its weights")
    # Files chosen from disk: their names in the messages, as the console's.
    page.open({})
    check(page.text("weight-file") != "" and page.text("error") == "" and
          page.browser.evaluate('document.querySelector("#network svg") !== null'),
          "opened without settings, the page draws an untrained net of a random seed")
    page.browser.choose_files("#patterns-file", [os.path.join(directory, "bad.txt")])
    page.browser.wait_for('document.getElementById("patterns").value !== ""', 30)
    page.run('document.getElementById("shape").value = "2-3-1"; train()')
    expected = console_message(figurenet, directory, ["--shape", "2-3-1", "--patterns", "bad.txt", "--train", "1"],
                               {})
    check(page.text("error") == expected, "a patterns file chosen from disk is named in the console's message"
          " (shown: %r)" % page.text("error"))
    page.browser.choose_files("#patterns-file", [os.path.join(directory, "x.txt")])
    page.browser.wait_for('document.getElementById("patterns").value.startsWith("0 0 0\\n0 1 1")', 30)
    page.run("train()")
    check(page.text("progress") == "1 run trained" and page.text("weight-file").startswith("shape 2-3-1\n"),
          "an untrained net is replaced by one of the changed settings, and trained (%r)" % page.text("progress"))
    page.browser.choose_files("#weights-file", [os.path.join(directory, "broken.txt")])
    page.browser.wait_for('document.getElementById("error").textContent !== ""', 30)
    expected = console_message(figurenet, directory, ["--load", "broken.txt", "--train", "1", "--save", "o.txt"], {})
    check(page.text("error") == expected, "a broken weight file chosen from disk: the console's message (shown: %r)"
          % page.text("error"))
    # Figures that cannot be answered.
    for figure, expected in [("1", "figurenet: the figure has 1 value, but the net 2-3-1 takes 2 values"),
                             ("1 x", "figurenet: value 2 of the figure could not be read: \"x\" is not a number"),
                             ("1 2 3", "figurenet: the figure has more values than the 2 inputs of the net 2-3-1")]:
        page.run('document.getElementById("figure").value = %s; ask()' % json.dumps(figure))
        check(page.text("error") == expected and page.text("answer") == "",
              "the figure %r shows %r (shown: %r)" % (figure, expected, page.text("error")))
    # Long values, quoted as the dialogue quotes them: cut short; and a NUL,
    # which the figure's reader takes as the dialogue's does.
    with open(os.path.join(directory, "xor.txt"), "w") as f:
        f.write(page.text("weight-file"))
    for figure, ending in [("1 " + "9" * 400, '..." is too large or too small for a double'),
                           ("1 " + "x" * 60, '..." is not a number'), ("1 \x00", '"\\x00" is not a number'),
                           ("0\x001", '"\\x001" is not a number')]:
        said = subprocess.run([figurenet, "--load", "xor.txt", "--save", "v.txt"], cwd=directory,
                              input=("0\n%s\n" % figure).encode(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE).stderr.decode().split("\n")[0]
        page.run('document.getElementById("figure").value = %s; ask()' % json.dumps(figure))
        check(page.text("error") == said and said.endswith(ending),
              "a figure of %d characters, %r, shows the dialogue's message %r (shown: %r)"
              % (len(figure), figure[:8], said, page.text("error")))


def nul_bytes(page, figurenet, directory):
    """A NUL in the patterns, the held-out patterns or a weight file, pasted
    or chosen from disk: the console's message for a file of the same bytes,
    the line with the NUL named."""
    patterns = XOR + "0 0\x00 0\n"
    held_out = "0 1\x00 1\n"  # cut at the NUL, "0 1" would be one value short
    subprocess.run([figurenet, "--shape", "2-3-1", "--seed", "1", "--train", "0", "--save", "w0.txt"],
                   cwd=directory, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(os.path.join(directory, "w0.txt")) as f:
        weights = f.read().replace(",", "\x00", 1)
    train = ["--shape", "2-3-1", "--train", "1"]
    load = ["--load", "nul.txt", "--train", "1", "--save", "o.txt"]
    # What the page is given, how, the console's arguments for nul.txt, and
    # the name the page gives the text ("" for the file's own).
    cases = [
        ("pasted patterns", patterns, 'document.getElementById("patterns").value = %s; start()',
         train + ["--patterns", "nul.txt"], "the pasted patterns"),
        ("pasted held-out patterns", held_out, 'document.getElementById("test").value = %s; start()',
         train + ["--patterns", "x.txt", "--report", "--test", "nul.txt"], "the pasted held-out patterns"),
        ("a weight file's text", weights, 'loadWeights(%s, "nul.txt")', load, ""),
        ("a patterns file chosen from disk", patterns, "#patterns-file", train + ["--patterns", "nul.txt"], ""),
        ("a held-out file chosen from disk", held_out, "#test-file",
         train + ["--patterns", "x.txt", "--report", "--test", "nul.txt"], ""),
        ("a weight file chosen from disk", weights, "#weights-file", load, ""),
    ]
    for what, text, how, arguments, name in cases:
        expected = console_message(figurenet, directory, arguments, {"nul.txt": text, "x.txt": XOR})
        if name:
            expected = expected.replace('"nul.txt"', json.dumps(name))
        page.open({"shape": "2-3-1", "patterns": XOR, "runs": "0"})
        if how.startswith("#"):
            page.browser.choose_files(how, [os.path.join(directory, "nul.txt")])
            if how != "#weights-file":
                area = "patterns" if how == "#patterns-file" else "test"
                page.browser.wait_for('document.getElementById("%s").value.includes("\\0")' % area, 30)
                page.run("start()")
        else:
            page.run(how % json.dumps(text))
        check("\\x00" in expected and page.shown_error() == expected,
              "a NUL in %s: the console's message %r (shown: %r)" % (what, expected, page.text("error")))


def pictures(image, boxes, what):
    """The pictures' pixels: the curve's blue across its width, the map's two
    colours, the weights' blue and orange."""
    curve, network = boxes
    left, top, right, bottom = curve
    blue = browser_pixels.near("#1f5fa8", 40)
    stretches = [browser_pixels.count(image, (left + (right - left) * k / 20, top, left + (right - left) * (k + 1) / 20,
                                              bottom), blue) for k in range(20)]
    filled = sum(1 for n in stretches if n >= 5)
    check(filled >= 15, "%s: the curve's blue in %d of 20 stretches of its picture" % (what, filled))
    area = (network[2] - network[0]) * (network[3] - network[1])
    low = browser_pixels.count(image, network, browser_pixels.near("#ffe082", 40))
    high = browser_pixels.count(image, network, browser_pixels.near("#54278f", 40))
    check(low > area / 50 and high > area / 50,
          "%s: the decision map's two colours, %d and %d of %d pixels" % (what, low, high, area))
    lines_blue = browser_pixels.count(image, network, lambda p: p[2] - p[0] > 60 and p[2] > 120)
    lines_orange = browser_pixels.count(image, network, lambda p: p[0] - p[2] > 60 and p[0] > 150 and p[1] < 150)
    check(lines_blue >= 100 and lines_orange >= 100,
          "%s: %d blue and %d orange pixels of the weights" % (what, lines_blue, lines_orange))


def screenshot(page, directory, keep):
    page.open({"shape": "2-3-1", "seed": "2", "rate": "2", "steps": "2000", "runs": "10", "patterns": XOR,
               "figure": "1,0"})
    path = keep or os.path.join(directory, "page.png")
    page.browser.screenshot(path)
    boxes = [page.browser.evaluate("(() => { const svg = document.querySelector('#%s svg'); if (!svg) return null;"
                                   " const r = svg.getBoundingClientRect();"
                                   " return [r.left, r.top + window.scrollY, r.right, r.bottom + window.scrollY]; })()"
                                   % name) for name in ("curve", "network")]
    check(None not in boxes, "the page's screenshot: the curve and the network drawn (%s)" % boxes)
    if None not in boxes:
        with open(path, "rb") as f:
            image = browser_pixels.decode_png(f.read())
        pictures(image, boxes, "the page's screenshot")
    committed = os.path.join(HERE, "..", "docs", "figurenet-page.png")
    with open(committed, "rb") as f:
        shown = browser_pixels.decode_png(f.read())
    whole = (0, 0, shown[0], shown[1])
    counts = [browser_pixels.count(shown, whole, browser_pixels.near(c, 40)) for c in ("#1f5fa8", "#ffe082", "#54278f")]
    check(min(counts) > 1000, "docs/figurenet-page.png shows the curve and the map (%s pixels)" % counts)


def main():
    program = devtools_pipe.browser()
    if program is None:
        print("skipped: no headless Chromium (apt-get install chromium-headless-shell)")
        return SKIP
    path, figurenet = (os.path.abspath(a) for a in sys.argv[1:3])
    keep = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as directory:
        page = Page(program, path, os.path.join(directory, "profile"))
        try:
            same_bits(page, figurenet, directory)
            curve_and_stop(page, figurenet, directory)
            messages(page, figurenet, directory)
            screenshot(page, directory, keep)
        finally:
            page.close()
    return browser_pixels.verdict()


if __name__ == "__main__":
    sys.exit(main())
