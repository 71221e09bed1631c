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

    python3 bench/web_speed.py PAGE FIGURENET [N]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The processor both run on.
CPU = str(min(os.sched_getaffinity(0)))
PINNED = ["taskset", "-c", CPU]

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import devtools_pipe  # noqa: E402


def console_run_ms(figurenet, runs):
    def fastest(count):
        best = None
        for _ in range(5):
            began = time.perf_counter()
            subprocess.run(PINNED + [figurenet, "--seed", "1", "--train", str(count)], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            took = time.perf_counter() - began
            best = took if best is None else min(best, took)
        return best
    return (fastest(runs) - fastest(1)) * 1000 / (runs - 1)


def page_run_ms(page, runs):
    with tempfile.TemporaryDirectory() as profile:
        browser = devtools_pipe.Browser(devtools_pipe.browser(), profile, prefix=PINNED)
        try:
            browser.open("file://%s#seed=1&runs=%d" % (os.path.abspath(page), runs))
            if not browser.wait_for('document.body.dataset.state === "idle" && runTimes.length === %d' % runs, 600):
                sys.exit("the page did not finish its runs")
            return browser.evaluate("runTimes")
        finally:
            browser.close()


def main():
    page, figurenet = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    print("on processor %s, three sittings, the console and the page one after the other" % CPU)
    for _ in range(3):
        console = console_run_ms(os.path.abspath(figurenet), runs)
        times = page_run_ms(page, runs)
        steady = statistics.median(times[runs // 2:])
        print("console %.2f ms a run; page %.2f ms the first run, %.2f ms a run (median of runs %d to %d); "
              "page / console %.2f" % (console, times[0], steady, runs // 2 + 1, runs, steady / console))


if __name__ == "__main__":
    main()
