#!/usr/bin/env python3
"""A run of the default net in the page, in headless Chromium, beside the
console program's, in one sitting:

- the console: `figurenet --seed 1 --train N` less `--train 1`, over N - 1
  runs, the fastest of five;
- the page: the time the page measures around each run (its curve's points
  included), opened with runs=N, seed=1; the first run, and the median of
  the last half, once the browser has compiled the module to its best.

Both run on one processor, the first this process may use (taskset): the
machine's processors are not all equally fast at every moment, and a
sitting of each on a different one compares the processors.

A SHAPE other than the default net's times the general path: a net of 2
inputs and 1 output (2-20-1, say), trained from the seed 1 on XOR, 20000
steps a run.

    python3 bench/web_speed.py PAGE FIGURENET [N [SHAPE]]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

# The processor both run on.
CPU = str(min(os.sched_getaffinity(0)))
PINNED = ["taskset", "-c", CPU]

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import devtools_pipe  # noqa: E402


# The patterns and the steps of a run for a shape of the general path.
XOR = "0 0 0\n0 1 1\n1 0 1\n1 1 0\n"
STEPS = "20000"


def console_run_ms(figurenet, runs, shape, patterns_file):
    extra = [] if patterns_file is None else ["--patterns", patterns_file, "--steps", STEPS]
    def fastest(count):
        best = None
        for _ in range(5):
            began = time.perf_counter()
            subprocess.run(PINNED + [figurenet, "--shape", shape, "--seed", "1", "--train", str(count)] + extra, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            took = time.perf_counter() - began
            best = took if best is None else min(best, took)
        return best
    return (fastest(runs) - fastest(1)) * 1000 / (runs - 1)


def page_run_ms(page, runs, shape, general):
    with tempfile.TemporaryDirectory() as profile:
        browser = devtools_pipe.Browser(devtools_pipe.browser(), profile, prefix=PINNED)
        try:
            settings = {"shape": shape, "seed": "1", "runs": str(runs)}
            if general:
                settings.update({"patterns": XOR, "steps": STEPS})
            browser.open("file://%s#%s" % (os.path.abspath(page), urllib.parse.urlencode(settings)))
            if not browser.wait_for('document.body.dataset.state === "idle" && runTimes.length === %d' % runs, 600):
                sys.exit("the page did not finish its runs")
            return browser.evaluate("runTimes")
        finally:
            browser.close()


def sittings(page, figurenet, runs, shape, patterns_file):
    for _ in range(3):
        console = console_run_ms(os.path.abspath(figurenet), runs, shape, patterns_file)
        times = page_run_ms(page, runs, shape, patterns_file is not None)
        steady = statistics.median(times[runs // 2:])
        print("console %.2f ms a run; page %.2f ms the first run, %.2f ms a run (median of runs %d to %d); "
              "page / console %.2f" % (console, times[0], steady, runs // 2 + 1, runs, steady / console))


def main():
    page, figurenet = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    shape = sys.argv[4] if len(sys.argv) > 4 else "6-10-10-2"
    print("%s on processor %s, three sittings, the console and the page one after the other" % (shape, CPU))
    general = shape != "6-10-10-2"
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as patterns:
        patterns.write(XOR)
        patterns.flush()
        sittings(page, figurenet, runs, shape, patterns.name if general else None)


if __name__ == "__main__":
    main()
