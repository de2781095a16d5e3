"""Runs the real program under Xvfb with the openbox window manager and the
trayer tray host, in an isolated home, and reads back what a user would see:
the icon's pixels, windows, files and exit codes."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = None
TOOL = None
# Where the pictures for people go (the build folder, copied to docs/screenshots
# by scripts/update-screenshots.sh);
# None keeps a run from writing any.
SCREENSHOTS = os.environ.get("VANTOREL_SCREENSHOTS") or None


def parse_binary():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--screenshots")
    known, rest = parser.parse_known_args()
    global BINARY, TOOL, SCREENSHOTS
    BINARY = os.path.abspath(known.binary)
    TOOL = os.path.abspath(known.tool) if known.tool else None
    if known.screenshots:
        SCREENSHOTS = known.screenshots
    return [sys.argv[0]] + rest


def main():
    argv = parse_binary()
    unittest.main(argv=argv, verbosity=2)


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


# Pixels of the tray images, as the gauge draws them (row 0 on top).
GREEN = [(0, 163, 0), (0, 182, 0), (0, 202, 0), (0, 220, 0), (0, 233, 0)]
YELLOW = [(163, 162, 0), (181, 181, 0), (202, 202, 0), (220, 220, 0), (233, 233, 0)]
RED = [(192, 0, 0), (208, 0, 0), (227, 0, 0), (244, 0, 0), (255, 0, 0)]
STRIPE = [(135, 156, 192), (142, 180, 216), (150, 204, 239), (154, 221, 255), (154, 221, 255)]
PAUSED = [(138, 138, 138), (151, 151, 151), (164, 164, 164), (172, 172, 172), (172, 172, 172)]


def expected_image(level):
    """16 x 16 list of rows; None is a transparent pixel."""
    rows = []
    for row in range(16):
        if level == 17:
            shades = PAUSED if row % 2 else None
        elif row >= 16 - level:
            shades = GREEN if row >= 10 else YELLOW if row >= 3 else RED
        else:
            shades = STRIPE if row % 2 else None
        line = []
        for col in range(16):
            if shades is None or col < 3 or col > 12:
                line.append(None)
            else:
                line.append(shades[min(col - 3, 12 - col)])
        rows.append(line)
    return rows


class Desktop:
    """An X server, a window manager, a tray host and an isolated home for one
    test."""

    def __init__(self, with_tray=True, with_wm=True):
        self.root = tempfile.mkdtemp(prefix="vantorel-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.state = os.path.join(self.home, ".local", "state")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.config, self.state, self.runtime):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.sound = os.path.join(self.root, "tones.raw")
        self.alsa_conf = os.path.join(self.root, "asound.conf")
        with open(self.alsa_conf, "w") as conf:
            conf.write(
                'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n \n}\n'
                "pcm.null { type null }\n" % self.sound
            )
        # The file plugin reopens and rewrites its file for every tone, so the
        # sink is a pipe that a reader drains into one recording.
        os.mkfifo(self.sound)
        self.recording = []  # (monotonic time, bytes) per read
        self.openings = []  # bytes written per opening of the device: one per tone
        self.recorder_stop = False
        self.recorder = threading.Thread(target=self.record, daemon=True)
        self.recorder.start()
        self.processes = []
        self.xvfb = None
        self.wm = None
        self.tray = None
        self.display = self.start_xvfb()
        if with_wm:
            self.start_wm()
        if with_tray:
            self.start_tray()

    def record(self):
        while not self.recorder_stop:
            with open(self.sound, "rb", buffering=0) as pipe:
                got = 0
                while True:
                    chunk = pipe.read(65536)
                    if not chunk:
                        break
                    got += len(chunk)
                    self.recording.append((time.monotonic(), chunk))
                if got:
                    self.openings.append(got)

    def sound_samples(self):
        data = b"".join(chunk for _, chunk in self.recording)
        return data

    # -- processes ---------------------------------------------------------
    def env(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.display,
            "XDG_CONFIG_HOME": self.config,
            "XDG_STATE_HOME": self.state,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_DATA_DIRS": os.path.join(self.root, "share"),
            "XDG_CONFIG_DIRS": os.path.join(self.root, "etc-xdg"),
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "ALSA_CONFIG_PATH": self.alsa_conf,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
        }
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        env.update(extra)
        return env

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        # -noreset: when the last client leaves, a resetting server refuses
        # connections for a moment; a one-shot query polling for the window
        # manager would then make openbox's own connection fail.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        return ":" + number.decode().strip()

    def start_wm(self):
        """openbox with its packaged defaults (Alt+F4 closes a window): the
        isolated home has no openbox folder, so only the system-wide rc.xml
        and themes are found."""
        log = os.path.join(self.root, "openbox.txt")
        with open(log, "wb") as output:
            self.wm = subprocess.Popen(
                ["openbox", "--sm-disable"],
                env=self.env(XDG_CONFIG_DIRS="/etc/xdg",
                             XDG_DATA_DIRS="/usr/local/share:/usr/share"),
                stdout=output,
                stderr=subprocess.STDOUT,
            )

        def managing():
            if self.wm.poll() is not None:
                with open(log, errors="replace") as output:
                    raise AssertionError("openbox exited with %d: %s"
                                         % (self.wm.returncode, output.read()))
            return "window id #" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")

        wait_for(managing, timeout=30, what="openbox to manage the screen")

    def start_tray(self):
        self.tray = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
             "--height", "24", "--transparent", "true", "--alpha", "0", "--tint", "0x336699"],
            env=self.env(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        wait_for(lambda: self.panel_window(), timeout=30, what="the tray panel")

    def start(self, *args, as_user=None, **env):
        """Starts the program; as_user, a user id, runs it as that user (the
        test must be root), with the runtime folder made that user's."""
        # Output goes to a file: a pipe nobody reads could fill and stall the program.
        output = open(os.path.join(self.root, "output-%d.txt" % len(self.processes)), "wb")
        user = {}
        if as_user is not None:
            os.chmod(self.root, 0o755)
            os.chown(self.runtime, as_user, as_user)
            user = {"user": as_user, "group": as_user, "extra_groups": []}
        with output:
            process = subprocess.Popen(
                [BINARY, *args],
                env=self.env(**env),
                stdout=output,
                stderr=subprocess.STDOUT,
                stdin=subprocess.DEVNULL,
                **user,
            )
        process.output_path = output.name
        self.processes.append(process)
        return process

    def close(self):
        self.recorder_stop = True
        try:  # wakes the reader if it waits for a writer
            fd = os.open(self.sound, os.O_WRONLY | os.O_NONBLOCK)
            os.close(fd)
        except OSError:
            pass
        for process in self.processes + [self.tray, self.wm, self.xvfb]:
            if process and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    # -- X11 ---------------------------------------------------------------
    def x(self, *command):
        result = subprocess.run(list(command), env=self.env(), capture_output=True, text=True)
        return result.stdout

    def tree(self):
        return self.x("xwininfo", "-root", "-tree")

    def panel_window(self):
        match = re.search(r"^\s*(0x[0-9a-f]+) \"panel\"", self.tree(), re.M)
        return match.group(1) if match else None

    def icon_windows(self):
        """Id and absolute x, y, width, height of each icon window in the panel."""
        panel = self.panel_window()
        if not panel:
            return []
        text = self.x("xwininfo", "-id", panel, "-tree")
        icons = []
        for line in text.splitlines():
            match = re.match(r"\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            if match:
                w, h = int(match.group(2)), int(match.group(3))
                if 16 <= w <= 64 and 16 <= h <= 64:
                    icons.append((match.group(1), int(match.group(4)), int(match.group(5)), w, h))
        return icons

    def icon_count(self):
        """Icons in the panel: an embedded icon and its socket share one place."""
        return len({(x, y) for _, x, y, _, _ in self.icon_windows()})

    def icon_window(self):
        """Id and absolute x, y, width, height of the first icon window in the panel."""
        icons = self.icon_windows()
        return icons[0] if icons else None

    def icon_geometry(self):
        """Absolute x, y, width, height of the icon window embedded in the panel."""
        window = self.icon_window()
        return window[1:] if window else None

    def windows_named(self, name):
        """Visible windows of that name, but those in the tray panel: the
        icon's window carries the program's name too."""
        out = self.x("xdotool", "search", "--onlyvisible", "--name", name)
        found = [line for line in out.split() if line]
        if not found:
            return found
        in_panel = {int(window, 16) for window, _, _, _, _ in self.icon_windows()}
        return [window for window in found if int(window) not in in_panel]

    def box_text(self, window):
        """The text of one of the program's message boxes, as a user would copy
        it: a click into the text, select all, copy, read the clipboard."""
        x, y, w, h = self.window_rect(window)
        self.x("xdotool", "windowactivate", "--sync", window)
        # The first line of the text, right of the icon, in boxes of any size.
        self.x("xdotool", "mousemove", str(x + w // 2), str(y + 18), "click", "1")
        self.x("xdotool", "key", "ctrl+a", "ctrl+c")
        return wait_for(lambda: self.x("xclip", "-o", "-selection", "clipboard"), timeout=10,
                        what="the box's text on the clipboard")

    def screenshot(self):
        """The whole screen as rows of (r, g, b)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env(), capture_output=True, check=True).stdout
        return parse_ppm(data)

    def save_screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True)

    def window_rect(self, window):
        """Absolute x, y, width, height of a window."""
        info = self.x("xwininfo", "-id", window)
        values = [int(info.split(key)[1].split()[0])
                  for key in ("Absolute upper-left X:", "Absolute upper-left Y:", "Width:",
                              "Height:")]
        return tuple(values)

    def publish_icon(self, name, level, timeout=30):
        """Writes the tray panel with the icon in it, eight times enlarged
        without smoothing, once a grab shows the icon at the given level: the
        gauge may move between a check and a grab."""
        if not SCREENSHOTS:
            return
        panel = wait_for(self.panel_window, what="the tray panel")
        # Places are read once: every extra query costs processor time that
        # the gauge would show.
        _, ix, iy, w, h = wait_for(self.icon_window, what="the tray icon")
        px, py, _, _ = self.window_rect(panel)
        left, top = ix - px + (w - 16) // 2, iy - py + (h - 16) // 2

        def grab():
            data = subprocess.run(["import", "-window", panel, "-depth", "8", "ppm:-"],
                                  env=self.env(), capture_output=True, check=True).stdout
            rows = parse_ppm(data)
            if top < 0 or left < 0 or top + 16 > len(rows) or left + 16 > len(rows[0]):
                return None
            icon = [rows[top + r][left:left + 16] for r in range(16)]
            return data if matches(icon, expected_image(level)) else None

        data = wait_for(grab, timeout=timeout, interval=1.5, what="level %d to grab" % level)
        magnify(data, 8, name)

    def publish_window(self, name, window):
        """Writes a window with the frame the window manager drew around it."""
        if not SCREENSHOTS:
            return
        data = subprocess.run(["import", "-frame", "-window", window, "png:-"],
                              env=self.env(), capture_output=True, check=True).stdout
        write_png(data, [], name)

    def publish_region(self, name, source, rect):
        """Writes the part x, y, width, height of a saved screenshot."""
        if not SCREENSHOTS:
            return
        x, y, w, h = rect
        with open(source, "rb") as f:
            write_png(f.read(), ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"], name)

    def icon_pixels(self):
        """The 16 x 16 picture centred in the icon window. Only the icon window
        is read: a whole-screen grab costs enough processor time to move the
        gauge it is looking at."""
        window, _, _, w, h = wait_for(self.icon_window, what="the tray icon")
        data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                              env=self.env(), capture_output=True, check=True).stdout
        rows = parse_ppm(data)
        left, top = (w - 16) // 2, (h - 16) // 2
        return [rows[top + r][left:left + 16] for r in range(16)], rows[0][0]

    def icon_level(self):
        """The level whose picture the icon shows, or None."""
        pixels, background = self.icon_pixels()
        for level in range(18):
            if matches(pixels, expected_image(level)):
                return level
        return None

    def click_icon(self, button=1):
        x, y, w, h = wait_for(self.icon_geometry, what="the tray icon")
        self.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", str(button))


def write_png(data, operations, name):
    """Writes an image given as file data, changed by ImageMagick operations,
    into the screenshots folder. Without dates or comments in the file, an
    unchanged picture gives an unchanged file, so runs leave no noise to
    commit."""
    os.makedirs(SCREENSHOTS, exist_ok=True)
    subprocess.run(["convert", "-", *operations, "-strip", "-define",
                    "png:exclude-chunks=date,time", "png:" + os.path.join(SCREENSHOTS, name)],
                   input=data, check=True)


def magnify(data, factor, name):
    """Enlarges an image, each pixel a square, into the screenshots folder."""
    write_png(data, ["-filter", "point", "-resize", "%d%%" % (factor * 100)], name)


def read_image(path):
    """An image file as rows of (r, g, b)."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                          check=True).stdout
    return parse_ppm(data)


def parse_ppm(data):
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end():]
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return rows


def matches(pixels, expected):
    for r in range(16):
        # Columns 0-2 are transparent in every image: they show the panel.
        background = pixels[r][0]
        for c in range(16):
            want = expected[r][c]
            if pixels[r][c] != (background if want is None else want):
                return False
    return True


def busy_child(cpu=0):
    """A process that keeps one processor fully busy."""
    code = "import os\nos.sched_setaffinity(0, {%d})\nwhile True: pass\n" % cpu
    return subprocess.Popen([sys.executable, "-c", code])


def open_menu_and_choose(desktop, position, screenshot=None, focus_menu=False):
    """Right-clicks the icon and picks the menu item at position (1 = first,
    the separator not counted) with the keyboard, as a user could. With a
    screenshot path, the screen is saved there while the menu is open, and the
    menu's x, y, width, height are returned. With focus_menu, the menu's
    window is given the input focus before the keys are pressed."""
    # The icon's own window counts among the program's visible windows.
    before = set(desktop.visible_app_windows())
    menu = None
    for _ in range(3):
        # A click right after the previous menu closed can be lost.
        time.sleep(0.3)
        desktop.click_icon(3)
        try:
            menu = wait_for(lambda: set(desktop.visible_app_windows()) - before, timeout=4,
                            what="the menu")
            break
        except AssertionError:
            continue
    if not menu:
        raise AssertionError("the menu did not open")
    if focus_menu:
        desktop.x("xdotool", "windowfocus", "--sync", sorted(menu)[0])
    desktop.x("xdotool", "key", *(["Down"] * position))
    time.sleep(0.3)
    rect = None
    if screenshot:
        desktop.save_screenshot(screenshot)
        rects = [desktop.window_rect(window) for window in menu]
        left, top = min(r[0] for r in rects), min(r[1] for r in rects)
        right = max(r[0] + r[2] for r in rects)
        bottom = max(r[1] + r[3] for r in rects)
        rect = (left, top, right - left, bottom - top)
    desktop.x("xdotool", "key", "Return")
    wait_for(lambda: not menu & set(desktop.visible_app_windows()), timeout=10,
             what="the menu to close")
    return rect


def _visible_app_windows(self):
    out = self.x("xdotool", "search", "--onlyvisible", "--classname", "vantorel")
    return [line for line in out.split() if line]


Desktop.visible_app_windows = _visible_app_windows
