"""The tray menu of the real program, driven as a user drives it."""

import os
import sys
import time
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, open_menu_and_choose, wait_for  # noqa: E402

PAUSE, BUSY_ALERT, SAVE_LOG, START_AT_LOGIN, EXIT, ABOUT = 1, 2, 3, 4, 5, 6
SELECT = (206, 210, 219)
GREY = (128, 128, 128)


class MenuTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.process = self.desktop.start()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        self.settings = os.path.join(self.desktop.config, "Tolvane", "Vantorel.reg")
        wait_for(lambda: os.path.exists(self.settings), what="the settings file")

    def tearDown(self):
        self.desktop.close()

    def read_settings(self):
        with open(self.settings, encoding="utf-16") as f:
            return f.read()

    def test_pause_shows_the_paused_image_and_a_click_resumes(self):
        open_menu_and_choose(self.desktop, PAUSE)
        self.assertEqual(self.desktop.icon_level(), 17)
        time.sleep(0.5)
        self.assertEqual(self.desktop.icon_level(), 17)  # no tick while paused
        self.desktop.publish_icon("linux-tray-paused.png", 17, timeout=5)
        self.desktop.click_icon(1)
        wait_for(lambda: self.desktop.icon_level() not in (None, 17), timeout=2,
                 what="the gauge image after the click")

    def test_menu_look_follows_the_skin(self):
        path = os.path.join(self.desktop.root, "menu.png")
        menu = open_menu_and_choose(self.desktop, PAUSE, screenshot=path)
        screen = self.desktop.screenshot()  # menu closed again: only the icon
        # The menu with the panel it came from: from the screen's top-left
        # corner to a margin past the menu.
        width = min(len(screen[0]), menu[0] + menu[2] + 16)
        height = min(len(screen), menu[1] + menu[3] + 16)
        self.desktop.publish_region("linux-menu.png", path, (0, 0, width, height))
        shot = harness.read_image(path)
        select = [(x, y) for y, row in enumerate(shot) for x, p in enumerate(row) if p == SELECT]
        self.assertGreater(len(select), 200, "the highlighted item is filled with the select colour")
        xs = [x for x, _ in select]
        ys = [y for _, y in select]
        left, right, top, bottom = min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1
        frame = [shot[top][left + 5], shot[bottom][left + 5], shot[top + 3][right]]
        self.assertEqual(frame, [GREY, GREY, GREY], "the highlighted item is framed in grey")
        # The item background is a gradient: a row below the highlight varies from left to right.
        row = shot[bottom + 12][left + 40:right - 5]
        self.assertGreater(len(set(row)), 3)
        self.assertNotEqual(screen, shot)

    def test_switches_store_their_settings_and_the_login_entry(self):
        self.assertIn('"BusyAlert"=dword:00000001', self.read_settings())
        open_menu_and_choose(self.desktop, BUSY_ALERT)
        wait_for(lambda: '"BusyAlert"=dword:00000000' in self.read_settings(), what="BusyAlert off")
        open_menu_and_choose(self.desktop, SAVE_LOG)
        wait_for(lambda: '"SaveLog"=dword:00000001' in self.read_settings(), what="SaveLog on")

        entry = os.path.join(self.desktop.config, "autostart", "Vantorel.desktop")
        open_menu_and_choose(self.desktop, START_AT_LOGIN)
        wait_for(lambda: os.path.exists(entry), what="the login entry")
        with open(entry, encoding="utf-8") as f:
            self.assertIn('Exec="%s" /autorun' % harness.BINARY, f.read())
        open_menu_and_choose(self.desktop, START_AT_LOGIN)
        wait_for(lambda: not os.path.exists(entry), what="the login entry to go")

    def test_exit_ends_the_program_and_logs_closed_by_user(self):
        open_menu_and_choose(self.desktop, SAVE_LOG)
        open_menu_and_choose(self.desktop, EXIT)
        self.assertEqual(self.process.wait(timeout=10), 0)
        log = os.path.join(self.desktop.state, "Vantorel", "Vantorel.log")
        with open(log, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertTrue(lines[-2].endswith(b"  Closed by user"), lines)
        self.assertEqual(len(lines), 5)  # header of three lines, one entry, final CR LF


if __name__ == "__main__":
    harness.main()
