"""The program in a Wayland session: weston's headless compositor beside a
live X display, and the StatusNotifierItem desktop of test_sni (a private
bus, status-notifier-watcher and sni_host) as its panel. The compositor logs
its clients' protocol requests, so a window shows where it was opened, and
its screenshooter takes the pictures. Nothing on this desktop can type or
click: the host's D-Bus calls and signals drive the program."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
import test_sni  # noqa: E402
from harness import wait_for  # noqa: E402

# A plain background and no panel: whatever is not this colour is a window.
BACKGROUND = (0x33, 0x66, 0x99)
WESTON_INI = """[core]
idle-time=0
[shell]
background-color=0xff336699
panel-position=none
locking=false
[input-method]
path=
"""
SOCKET = "wayland-e2e"
TITLE = re.compile(r'client (0x[0-9a-f]+) rq xdg_toplevel@\d+\.set_title\("(.*)"\)$', re.M)
APP_ID = re.compile(r'client (0x[0-9a-f]+) rq xdg_toplevel@\d+\.set_app_id\("(.*)"\)$', re.M)
# The desktop entry's name: the shell finds the windows' icon and name there.
DESKTOP_ID = "com.tolvane.Vantorel"


def window_box(rows):
    """x, y, width, height of what is not background, or None."""
    xs, ys = [], []
    for y, row in enumerate(rows):
        columns = [x for x, pixel in enumerate(row) if pixel != BACKGROUND]
        if columns:
            ys.append(y)
            xs += (columns[0], columns[-1])
    if not ys:
        return None
    return min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1


@unittest.skipUnless(shutil.which("weston") and shutil.which("weston-screenshooter"),
                     "needs weston and weston-screenshooter (Debian package weston)")
class WaylandTest(test_sni.StatusNotifierItemTest):
    def setUp(self):
        super().setUp()
        root = self.desktop.root
        config = os.path.join(root, "weston.ini")
        with open(config, "w") as f:
            f.write(WESTON_INI)
        self.weston_log = os.path.join(root, "weston.txt")
        # --debug lets the screenshooter in; the proto scope logs every request.
        self.spawn(["weston", "--backend=headless-backend.so", "--use-pixman", "--width=640",
                    "--height=480", "--socket=" + SOCKET, "--config=" + config, "--debug",
                    "--log=" + self.weston_log, "--logger-scopes=log,proto"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.desktop.runtime, SOCKET)), timeout=20,
                 what="weston's socket")
        # The shell's background is up once a screenshot shows only it.
        wait_for(lambda: self.screenshot_box() is None and self.last_shot, timeout=20,
                 interval=0.3, what="the compositor's background")

    def start_program(self, *args, **env):
        # As a GNOME session on Wayland sets it, DISPLAY (Xwayland's) included,
        # here the live X display: the program must prefer Wayland.
        session = {"WAYLAND_DISPLAY": SOCKET, "XDG_SESSION_TYPE": "wayland",
                   "XDG_CURRENT_DESKTOP": "GNOME", "QT_QPA_PLATFORM": ""}
        session.update(env)
        return super().start_program(*args, **session)

    def titles(self, pattern=TITLE):
        """(client, title) of every toplevel window opened on the compositor."""
        with open(self.weston_log, errors="replace") as f:
            return pattern.findall(f.read())

    def screenshot(self):
        """The compositor's whole output as rows of (r, g, b), and the file."""
        folder = tempfile.mkdtemp(dir=self.desktop.root)
        subprocess.run(["weston-screenshooter"], env=self.desktop.env(WAYLAND_DISPLAY=SOCKET),
                       cwd=folder, check=True, timeout=30, capture_output=True)
        [name] = os.listdir(folder)
        path = os.path.join(folder, name)
        return harness.read_image(path), path

    def screenshot_box(self):
        rows, self.last_shot = self.screenshot()
        return window_box(rows)

    def settled_window(self, title, minimum):
        """Waits until the compositor shows one window of at least minimum
        (width, height), drawn alike in two screenshots in a row; returns its
        box and the screenshot."""
        wait_for(lambda: title in [t for _, t in self.titles()], timeout=20,
                 what="the window '%s' on the compositor" % title)
        previous = [None]

        def settled():
            rows, path = self.screenshot()
            box = window_box(rows)
            same = box and rows == previous[0]
            previous[0] = rows
            if same and box[2] >= minimum[0] and box[3] >= minimum[1]:
                return box, path
            return None

        return wait_for(settled, timeout=20, interval=0.3, what="the window '%s' drawn" % title)

    def test_about_window_and_a_second_copys_box_open_on_wayland_and_sigterm_ends_it(self):
        first = self.start_program()
        [item] = wait_for(self.items, timeout=20, what="the item to register with the watcher")

        # A second copy is refused with its box, a window on the compositor.
        second = self.start_program()
        box, shot = self.settled_window("Vantorel", (150, 60))
        self.desktop.publish_region("linux-wayland-already-running.png", shot, box)
        self.assertEqual(self.desktop.windows_named("Vantorel"), [], "nothing on the X display")
        self.assertIsNone(second.poll(), "the box waits to be read")
        self.assertEqual(self.items(), [item], "no item of the second copy's own")
        second.send_signal(signal.SIGTERM)
        self.assertEqual(second.wait(timeout=10), 0, program_output(second))
        self.assertEqual(program_output(second), "", "no complaint from Qt's Wayland side")
        self.assertIsNone(first.poll())
        wait_for(lambda: self.screenshot_box() is None, timeout=10, what="the box to go")

        # The About window from the exported menu, on the compositor too.
        self.host("click", item, "About...")
        box, shot = self.settled_window("About...", (380, 170))
        self.desktop.publish_region("linux-wayland-about.png", shot, box)
        self.assertEqual(self.desktop.windows_named("^About"), [], "nothing on the X display")
        # One window each, the box's and the About window's, both named after
        # the desktop entry.
        titles = self.titles()
        self.assertEqual(sorted(title for _, title in titles), ["About...", "Vantorel"])
        app_ids = dict(self.titles(APP_ID))
        self.assertEqual([app_ids.get(client) for client, _ in titles], [DESKTOP_ID] * 2)

        # SIGTERM ends the program with its modal window open.
        first.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(timeout=10), 0, program_output(first))
        self.assertEqual(program_output(first), "", "no complaint from Qt's Wayland side")
        wait_for(lambda: not self.items(), timeout=10, what="the item to leave the watcher")
        wait_for(lambda: self.screenshot_box() is None, timeout=10, what="the About window to go")

    def test_a_stale_wayland_socket_falls_back_to_the_x_display(self):
        # What a compositor that died leaves behind: its socket, with nobody
        # listening.
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stale.bind(os.path.join(self.desktop.runtime, "wayland-stale"))
        stale.close()
        process = self.start_program(WAYLAND_DISPLAY="wayland-stale")
        [item] = wait_for(self.items, timeout=20, what="the item to register with the watcher")
        self.host("click", item, "About...")
        wait_for(lambda: self.desktop.windows_named("^About"), timeout=20,
                 what="the About window on the X display")
        self.assertEqual(self.titles(), [], "nothing on the compositor")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0, program_output(process))
        # Qt is sent to X straight away, not left to fail on the socket first
        # and complain.
        self.assertEqual(program_output(process), "")


def program_output(process):
    with open(process.output_path, errors="replace") as f:
        text = f.read()
    return text


if __name__ == "__main__":
    harness.main()
