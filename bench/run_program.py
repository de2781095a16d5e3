#!/usr/bin/env python3
"""Runs the real program under Xvfb and trayer at steady load and prints its
CPU time per minute, peak resident memory and the time from start to the
icon being embedded, next to the budgets."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()
    harness.BINARY = os.path.abspath(args.binary)

    desktop = harness.Desktop()
    try:
        started = time.monotonic()
        process = desktop.start()
        harness.wait_for(desktop.icon_geometry, timeout=30, interval=0.005, what="the icon")
        to_icon = time.monotonic() - started
        # Let start-up settle, then measure the steady state only.
        time.sleep(2.0)
        cpu_before, wall_before = cpu_seconds(process.pid), time.monotonic()
        time.sleep(args.seconds)
        cpu_used = cpu_seconds(process.pid) - cpu_before
        wall = time.monotonic() - wall_before
        peak = peak_rss_kib(process.pid)
        process.terminate()
        process.wait(timeout=10)
    finally:
        desktop.close()

    per_minute_ms = cpu_used / wall * 60 * 1000
    print("start to icon embedded: %.0f ms   (budget 300 ms; includes the polling of xwininfo)" % (to_icon * 1000))
    print("CPU time per minute:    %.0f ms = %.3f %% of one core   (budget 60 ms, 0.1 %%)" %
          (per_minute_ms, per_minute_ms / 600.0))
    print("peak resident memory:   %.1f MB   (budget 30 MB)" % (peak / 1024.0))


if __name__ == "__main__":
    main()
