"""The picture that software centres show for the program, made from the real
program on a real desktop: the paused gauge in the tray, its menu open, and
the About window. With VANTOREL_APPSTREAM_SCREENSHOT set, the picture is
written there (the build folder; scripts/update-screenshots.sh copies it to
resources/screenshots)."""

import os
import signal
import subprocess
import sys
import time
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, open_menu_and_choose, wait_for  # noqa: E402

PAUSE, ABOUT = 1, 6
TARGET = os.environ.get("VANTOREL_APPSTREAM_SCREENSHOT") or None


class AppStreamScreenshotTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()

    def tearDown(self):
        self.desktop.close()

    def test_gauge_menu_and_about_window_share_the_screen(self):
        desktop = self.desktop
        process = desktop.start()
        wait_for(desktop.icon_geometry, timeout=20, what="the icon")
        # Paused, the gauge shows the same picture on every run, so an
        # unchanged program gives an unchanged screenshot.
        open_menu_and_choose(desktop, PAUSE)
        wait_for(lambda: desktop.icon_level() == 17, timeout=5, what="the paused gauge")
        open_menu_and_choose(desktop, ABOUT)
        about = wait_for(lambda: desktop.windows_named("^About"), timeout=10,
                         what="the About window")[0]
        # The tray and its menu keep working while the About window is open.
        # Clicked at its last pixel, the menu opens beside the gauge, not over it.
        before = set(desktop.visible_app_windows())
        _, ix, iy, w, h = desktop.icon_window()
        desktop.x("xdotool", "mousemove", str(ix + w - 1), str(iy + h - 1), "click", "3")
        menu = wait_for(lambda: set(desktop.visible_app_windows()) - before, timeout=5,
                        what="the menu beside the About window")
        time.sleep(0.3)  # the menu's last paint
        path = os.path.join(desktop.root, "screen.png")
        desktop.save_screenshot(path)

        screen = harness.read_image(path)
        self.assertEqual((len(screen[0]), len(screen)), (640, 480))
        # Each part shows: the paused gauge, the menu and the About window,
        # the latter two with more than one colour in them.
        left, top = ix + (w - 16) // 2, iy + (h - 16) // 2
        icon = [screen[top + r][left:left + 16] for r in range(16)]
        self.assertTrue(harness.matches(icon, harness.expected_image(17)))
        for window in [about, *menu]:
            x, y, width, height = desktop.window_rect(window)
            colours = {p for row in screen[y:y + height] for p in row[x:x + width]}
            self.assertGreater(len(colours), 8, "window %s is drawn" % window)

        if TARGET:
            os.makedirs(os.path.dirname(TARGET), exist_ok=True)
            subprocess.run(["convert", path, "-strip", "-define", "png:exclude-chunks=date,time",
                            "png:" + TARGET], check=True)

        desktop.x("xdotool", "key", "Escape")
        wait_for(lambda: not menu & set(desktop.visible_app_windows()), timeout=10,
                 what="the menu to close")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)


if __name__ == "__main__":
    harness.main()
