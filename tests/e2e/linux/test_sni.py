"""The program on a desktop whose tray is a StatusNotifierItem host: a
private session bus, Debian's status-notifier-watcher, and a host that reads
the item over D-Bus as a panel does (sni_host, given by VANTOREL_SNI_HOST).
No XEmbed tray runs, so the icon can only reach the host over D-Bus."""

import os
import shutil
import signal
import subprocess
import sys
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, wait_for  # noqa: E402

SNI_HOST = os.environ.get("VANTOREL_SNI_HOST")
SIZES = [16, 22, 24, 32, 48]
MENU = ["Pause monitoring", "Busy sound alert", "Save log file", "Start at login", "Exit",
        "About..."]


def argb_rows(width, height, data):
    """Rows of (a, r, g, b) from the item's network-order ARGB bytes."""
    return [[tuple(data[(y * width + x) * 4:(y * width + x) * 4 + 4]) for x in range(width)]
            for y in range(height)]


def gauge_level(rows, scale=1, offset=0):
    """The tray image the picture shows, enlarged scale times from offset;
    None if it shows none of them."""
    for level in range(18):
        want = harness.expected_image(level)
        if all(want_pixel(want, rows, x, y, scale, offset)
               for y in range(len(rows)) for x in range(len(rows[0]))):
            return level
    return None


def want_pixel(want, rows, x, y, scale, offset):
    gx, gy = (x - offset) // scale, (y - offset) // scale
    a, r, g, b = rows[y][x]
    if not (0 <= x - offset < 16 * scale and 0 <= y - offset < 16 * scale):
        return a == 0
    colour = want[gy][gx]
    return a == 0 if colour is None else (a, r, g, b) == (255, *colour)


@unittest.skipUnless(SNI_HOST and shutil.which("status-notifier-watcher")
                     and shutil.which("dbus-daemon"),
                     "needs dbus-daemon, status-notifier-watcher and VANTOREL_SNI_HOST")
class StatusNotifierItemTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(with_tray=False)
        self.helpers = []
        self.address = "disabled:"  # until the bus below answers
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.address = bus.stdout.readline().decode().strip()
        self.assertTrue(self.address)
        self.spawn(["status-notifier-watcher"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        wait_for(lambda: self.host("items", check=False).returncode == 0, timeout=20,
                 what="the watcher on the bus")
        host = self.spawn([SNI_HOST, "serve"], stdout=subprocess.PIPE)
        self.assertEqual(host.stdout.readline().decode().strip(), "ready")

    def tearDown(self):
        self.desktop.close()
        for process in reversed(self.helpers):
            if process.poll() is None:
                process.kill()
                process.wait()

    def spawn(self, command, **streams):
        process = subprocess.Popen(command, env=self.env(), **streams)
        self.helpers.append(process)
        return process

    def env(self):
        return self.desktop.env(DBUS_SESSION_BUS_ADDRESS=self.address)

    def start_program(self, *args, **env):
        """The program on this desktop's bus (a Wayland desktop adds its display)."""
        return self.desktop.start(*args, DBUS_SESSION_BUS_ADDRESS=self.address, **env)

    def host(self, *args, check=True):
        return subprocess.run([SNI_HOST, *args], env=self.env(), capture_output=True, text=True,
                              check=check, timeout=30)

    def items(self):
        return self.host("items").stdout.split()

    def show(self, item):
        """Pixmaps by size and the menu's labels."""
        pixmaps, labels = {}, []
        for line in self.host("show", item).stdout.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "pixmap":
                width, height, data = rest.split(" ")
                pixmaps[int(width)] = argb_rows(int(width), int(height), bytes.fromhex(data))
                self.assertEqual(int(width), int(height))
            elif kind == "entry":
                labels.append(rest.partition(" ")[2])
        return pixmaps, labels

    def shown_level(self, item):
        return gauge_level(self.show(item)[0][16])

    def test_item_carries_the_gauge_and_the_menu_and_activate_resumes(self):
        process = self.start_program()
        items = wait_for(self.items, timeout=20, what="the item to register with the watcher")
        self.assertEqual(len(items), 1)
        item = items[0]

        pixmaps, labels = self.show(item)
        self.assertEqual(sorted(pixmaps), SIZES)
        # One picture in every size: the gauge at 16, centred in 22 and 24,
        # each pixel a whole block at 32 and 48.
        level = gauge_level(pixmaps[16])
        self.assertIn(level, range(17), "the 16 px picture is a gauge level")
        for size, scale, offset in ((22, 1, 3), (24, 1, 4), (32, 2, 0), (48, 3, 0)):
            self.assertEqual(gauge_level(pixmaps[size], scale, offset), level, size)
        self.assertEqual(labels, MENU)

        # Paused from the exported menu, as a panel's menu does it...
        self.host("click", item, "Pause monitoring")
        wait_for(lambda: self.shown_level(item) == 17, timeout=10, what="the paused picture")
        self.assertIn("Continue monitoring", self.show(item)[1])
        # ...and resumed by a left click on the item.
        self.host("activate", item)
        wait_for(lambda: self.shown_level(item) in range(17), timeout=10,
                 what="the gauge after Activate")
        self.assertIn("Pause monitoring", self.show(item)[1])

        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)
        wait_for(lambda: not self.items(), timeout=10, what="the item to leave the watcher")


if __name__ == "__main__":
    harness.main()
