#!/usr/bin/env python3
"""Start-up time and memory of the configurator against a bare Qt window (not a test).

Each pair starts the main window (with every dialog start-up creates) and a bare Qt window of
the same size and the same widgets, in alternating order, under the offscreen platform. Time is
from the start of the process to its first paint; memory is the peak resident size after a
moment at rest. Prints the medians and their ratios.

    scripts/bench-startup.py [--pairs N] [--build BUILD_DIR]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(probe, args, env):
    start = time.perf_counter()
    process = subprocess.Popen([probe, *args], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env, text=True)
    painted = None
    peak = None
    widgets = None
    for line in process.stdout:
        if line.startswith("painted") and painted is None:
            painted = time.perf_counter() - start
        elif line.startswith("peak_kib"):
            peak = int(line.split()[1])
        elif line.startswith("widgets"):
            widgets = line.split()[1:]
    if process.wait() != 0 or painted is None or peak is None:
        sys.exit(f"probe failed: {' '.join(args)}")
    return painted, peak, widgets


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    options = parser.parse_args()
    probe = os.path.join(options.build, "bin", "vellicor_startup_probe")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    with tempfile.TemporaryDirectory() as exe_dir:
        # The first start creates the workspace folders; the pairs then find them.
        _, _, widgets = run(probe, ["configurator", exe_dir], env)
        times = {"configurator": [], "bare": []}
        peaks = {"configurator": [], "bare": []}
        for pair in range(options.pairs):
            kinds = ["configurator", "bare"] if pair % 2 == 0 else ["bare", "configurator"]
            for kind in kinds:
                args = ["configurator", exe_dir] if kind == "configurator" else ["bare", *widgets]
                painted, peak, _ = run(probe, args, env)
                times[kind].append(painted)
                peaks[kind].append(peak)

    t_conf, t_bare = (statistics.median(times[k]) for k in ("configurator", "bare"))
    m_conf, m_bare = (statistics.median(peaks[k]) for k in ("configurator", "bare"))
    time_ratios = [c / b for c, b in zip(times["configurator"], times["bare"])]
    peak_ratios = [c / b for c, b in zip(peaks["configurator"], peaks["bare"])]
    print(f"pairs: {options.pairs}; widgets (buttons, labels, check boxes, others): "
          f"{' '.join(widgets)}")
    print(f"first paint: configurator {t_conf * 1000:.1f} ms, bare {t_bare * 1000:.1f} ms, "
          f"median of pair ratios {statistics.median(time_ratios):.3f}")
    print(f"peak memory: configurator {m_conf / 1024:.1f} MiB, bare {m_bare / 1024:.1f} MiB, "
          f"median of pair ratios {statistics.median(peak_ratios):.3f}")


if __name__ == "__main__":
    main()
