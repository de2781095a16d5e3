#!/usr/bin/env python3
"""Runs Vantorel and a bare Qt tray program (a tray icon and a 100 ms timer
that does nothing) side by side, each on its own Xvfb with a window manager
and trayer, in the same minutes, and prints what each costs: processor time
from /proc/PID/task/*/schedstat, the ratio of the two, context switches per
second, the X server's processor time, peak resident memory and the time
from start to the icon in the tray. Every figure is given as the minimum and
the median over the repeats. A third program, the bare one reading
/proc/stat on each tick, shows the floor for any gauge built on that file.

Modes:
  idle   nothing else runs on purpose
  busy   one processor is kept busy, so the gauge sits at the top and the
         busy alert (on by default) repeats every ten seconds; measured
         from just before the first alert, a minute after the start
  flip   the benchmark build of the program whose processor source swings
         between full and idle on every sample: the shown level changes on
         every tick, the worst case for icon updates
  still  the benchmark build of the program whose processor source reads
         every processor as idle (the real file is still read on each
         tick): the icon never changes, so this is the tick's own cost; the
         gap between idle and still is what the desktop's own activity costs
         in icon changes

The machine is shared: run it when the load is low, and read the load
average printed with each mode beside the figures."""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

BUDGETS = {"idle": 1.4, "busy": 1.6, "flip": None, "still": None}
PEAK_RSS_BUDGET_MB = 30.0
START_TO_ICON_BUDGET_MS = 300.0


def task_figures(pid):
    """Per live thread: time on a processor (ns) and context switches."""
    figures = {}
    try:
        names = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return figures
    for task in names:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:",
                                        "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
            figures[task] = (ns, switches)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return figures


def growth(before, after, which):
    """What the threads did between two readings. A thread that ended took its
    figures with it, so each thread counts from its own earlier reading (Qt's
    pool threads end after half a minute of idleness)."""
    return sum(figures[which] - before.get(task, (0, 0))[which]
               for task, figures in after.items())


def peak_rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class Contender:
    def __init__(self, name, binary, env=None, args=()):
        self.name = name
        self.binary = binary
        self.env = env or {}
        self.args = args
        self.desktop = None
        self.process = None
        self.started = 0.0
        self.to_icon = None

    def start(self):
        harness.BINARY = self.binary
        self.started = time.monotonic()
        self.process = self.desktop.start(*self.args, **self.env)

    def snapshot(self):
        # An alert opens the sound device once for its three tones.
        return (time.monotonic(), task_figures(self.process.pid),
                task_figures(self.desktop.xvfb.pid), len(self.desktop.openings))


def one_run(mode, binaries, seconds, settle, first, env, floor):
    contenders = [Contender("vantorel", binaries.get(mode, binaries["vantorel"]), env),
                  Contender("bare Qt", binaries["bare"])]
    if floor:
        contenders.append(Contender("bare+pread", binaries["bare"], args=("--pread",)))
    spinner = harness.busy_child(0) if mode == "busy" else None
    try:
        for c in contenders:
            c.desktop = harness.Desktop()
        # Who starts first turns between runs, so none always has the
        # quieter moment.
        for c in contenders[first % len(contenders):] + contenders[:first % len(contenders)]:
            c.start()
        deadline = time.monotonic() + 30
        while any(c.to_icon is None for c in contenders):
            if time.monotonic() > deadline:
                raise AssertionError("no icon in the tray after 30 s")
            for c in contenders:
                if c.to_icon is None and c.desktop.icon_window():
                    c.to_icon = (time.monotonic() - c.started) * 1000.0
            # Each look runs xwininfo: a pause leaves the processors to the start.
            time.sleep(0.005)
        # Start-up work and the first second of history are not the steady state.
        time.sleep(settle)
        before = [c.snapshot() for c in contenders]
        time.sleep(seconds)
        after = [c.snapshot() for c in contenders]
        results = {}
        for c, b, a in zip(contenders, before, after):
            wall = a[0] - b[0]
            results[c.name] = {
                "cpu": growth(b[1], a[1], 0) / wall,
                "ctx": growth(b[1], a[1], 1) / wall,
                "xserver": growth(b[2], a[2], 0) / wall,
                "alerts": a[3] - b[3],
                "rss": peak_rss_mb(c.process.pid),
                "icon": c.to_icon,
            }
            if c.process.poll() is not None:
                raise AssertionError("%s ended during the run" % c.name)
        results["ratio"] = results["vantorel"]["cpu"] / results["bare Qt"]["cpu"]
        if floor:
            results["floor ratio"] = results["vantorel"]["cpu"] / results["bare+pread"]["cpu"]
        return results
    finally:
        for c in contenders:
            if c.process and c.process.poll() is None:
                c.process.terminate()
                try:
                    c.process.wait(timeout=10)
                except Exception:
                    c.process.kill()
            if c.desktop:
                c.desktop.close()
        if spinner:
            spinner.kill()
            spinner.wait()


def summary(values):
    return min(values), statistics.median(values)


def report(mode, runs, seconds):
    names = [name for name in ("vantorel", "bare Qt", "bare+pread") if name in runs[0]]
    print()
    print("mode %s: %d runs of %.0f s; figures are min / median" % (mode, len(runs), seconds))
    rows = [
        ("processor time, ns/s", "cpu", 1, "%.0f"),
        ("context switches/s", "ctx", 1, "%.1f"),
        ("X server time, ns/s", "xserver", 1, "%.0f"),
        ("peak RSS, MB", "rss", 1, "%.1f"),
        ("start to icon, ms", "icon", 1, "%.0f"),
    ]
    print("  %-22s" % "" + "".join("%22s" % name for name in names))
    for label, key, scale, fmt in rows:
        cells = []
        for name in names:
            low, mid = summary([r[name][key] * scale for r in runs])
            cells.append((fmt + " / " + fmt) % (low, mid))
        print("  %-22s" % label + "".join("%22s" % cell for cell in cells))
    ratios = [r["ratio"] for r in runs]
    low, mid = summary(ratios)
    budget = BUDGETS[mode]
    print("  ratio vantorel / bare Qt: min %.2f, median %.2f   (each run: %s)%s" %
          (low, mid, ", ".join("%.2f" % x for x in ratios),
           "   budget %.1f" % budget if budget else ""))
    if "floor ratio" in runs[0]:
        floors = [r["floor ratio"] for r in runs]
        low, mid = summary(floors)
        print("  ratio vantorel / bare Qt reading /proc/stat each tick: min %.2f, median %.2f" %
              (low, mid))
    if mode == "busy":
        print("  busy alerts sounded by vantorel in each run: %s" %
              ", ".join("%.0f" % r["vantorel"]["alerts"] for r in runs))
    peak = max(r["vantorel"]["rss"] for r in runs)
    icon = statistics.median(r["vantorel"]["icon"] for r in runs)
    print("  vantorel: highest peak RSS %.1f MB (budget %.0f MB), median start to icon %.0f ms "
          "(budget %.0f ms, polled with xwininfo)" %
          (peak, PEAK_RSS_BUDGET_MB, icon, START_TO_ICON_BUDGET_MS))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--vantorel", help="the program (default: <build>/src/vantorel)")
    parser.add_argument("--flip", help="the flip build (default: <build>/bench/vantorel_flip)")
    parser.add_argument("--still", help="the still build (default: <build>/bench/vantorel_still)")
    parser.add_argument("--bare", help="the bare Qt tray (default: <build>/bench/bare_tray)")
    parser.add_argument("--modes", default="idle,still,busy,flip")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--busy-seconds", type=float, default=60.0)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--busy-settle", type=float, default=58.0,
                        help="the first alert comes after a minute at the top; from then on it "
                             "repeats every ten seconds")
    parser.add_argument("--no-floor", action="store_true",
                        help="leave out the bare program that reads /proc/stat on each tick")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the program only (not the bare one)")
    args = parser.parse_args()
    binaries = {
        "vantorel": os.path.abspath(args.vantorel or os.path.join(args.build, "src", "vantorel")),
        "flip": os.path.abspath(args.flip or os.path.join(args.build, "bench", "vantorel_flip")),
        "still": os.path.abspath(args.still or os.path.join(args.build, "bench", "vantorel_still")),
        "bare": os.path.abspath(args.bare or os.path.join(args.build, "bench", "bare_tray")),
    }
    print("programs: " + ", ".join("%s=%s" % item for item in binaries.items()))
    env = dict(item.split("=", 1) for item in args.env)
    print("processors: %d" % os.cpu_count())
    if env:
        print("program's environment: " + " ".join("%s=%s" % item for item in env.items()))
    for mode in args.modes.split(","):
        if mode not in BUDGETS:
            parser.error("unknown mode " + mode)
        seconds = args.busy_seconds if mode == "busy" else args.seconds
        settle = args.busy_settle if mode == "busy" else args.settle
        print("\nload average before %s: %s" % (mode, load_average()))
        runs = [one_run(mode, binaries, seconds, settle, i % 3, env, not args.no_floor)
                for i in range(args.repeats)]
        print("load average after %s: %s" % (mode, load_average()))
        report(mode, runs, seconds)


if __name__ == "__main__":
    main()
