"""The Windows program in Wine's own desktop shell (explorer /desktop=shell):
its icon in the notification area of Wine's taskbar, found on the screen by
the gauge's pixels, its menu opened there with a right click, and Pause and
Exit chosen from it.

Not found by the tray suite's discovery: it needs a desktop of its own, and
ctest runs it as e2e_win32_shell."""

import os
import time
import unittest

from harness import expected_image, matches, wait_for
from winharness import WineDesktop, choose_from_menu

PAUSE, EXIT = 1, 5
# An idle machine shows the first levels under Wine (see test_tray.py).
LOW_LEVELS = (0, 1, 2, 3)
PAUSED = 17
# The screen of harness.Desktop, all of it Wine's desktop.
SHELL = "shell,640x480"
# The taskbar runs along the desktop's bottom edge.
TASKBAR_ROWS = 40


class ShellDesktop(WineDesktop):
    """Wine's desktop shell on the e2e X server: the icon's place is read
    from the screen, there being no tray window to ask."""

    def __init__(self):
        self.place = None
        super().__init__(shell=SHELL)

    def find_icon(self, levels):
        """(x, y, level) of a 16 x 16 gauge picture of one of those levels in
        the taskbar, the last place first; None when none shows."""
        rows = self.screenshot()
        top = len(rows) - TASKBAR_ROWS
        places = [self.place] if self.place else []
        places += [(x, y) for y in range(top, len(rows) - 15) for x in range(len(rows[0]) - 15)]
        for x, y in places:
            pixels = [row[x:x + 16] for row in rows[y:y + 16]]
            for level in levels:
                if matches(pixels, expected_image(level)):
                    self.place = (x, y)
                    return x, y, level
        return None

    def icon_level(self):
        found = self.find_icon(range(18))
        return found[2] if found else None

    def icon_geometry(self):
        found = self.find_icon(range(18))
        return (found[0], found[1], 16, 16) if found else None

    def icon_window(self):
        geometry = self.icon_geometry()
        return ("screen",) + geometry if geometry else None


class ShellTaskbarTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = ShellDesktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def tearDown(self):
        self.desktop.reset()

    def test_icon_in_the_taskbar_and_pause_from_its_menu(self):
        desktop = self.desktop
        desktop.reset()
        desktop.start()
        desktop.dismiss_no_counters_box()
        x, y, level = wait_for(lambda: desktop.find_icon(LOW_LEVELS), timeout=60, interval=1.0,
                               what="a low gauge in the taskbar")
        # Wine's taskbar: its notification area is in the bottom right.
        self.assertGreater(x, 320)
        shot = os.path.join(desktop.root, "menu.png")
        menu = choose_from_menu(desktop, PAUSE, shot)
        wait_for(lambda: desktop.find_icon([PAUSED]), timeout=10, what="the paused picture")
        time.sleep(0.5)
        self.assertEqual(desktop.find_icon(range(18))[:2], (x, y))
        self.assertEqual(desktop.icon_level(), PAUSED)  # no tick while paused
        # The taskbar and, above it, the open menu.
        screen = desktop.screenshot()
        rows, width = len(screen), len(screen[0])
        top = max(0, min(menu[1], rows - TASKBAR_ROWS) - 8)
        desktop.publish_region("windows-shell-taskbar.png", shot, (0, top, width, rows - top))
        # Exit from the same menu: the icon leaves the taskbar and the
        # program ends. Its exit status is out of reach: the process started
        # is the explorer that started it, which ends with 0 whatever the
        # program's status.
        choose_from_menu(desktop, EXIT)
        wait_for(lambda: desktop.find_icon(range(18)) is None, timeout=15,
                 what="the icon to leave the taskbar")
        wait_for(lambda: not desktop.main_windows(), timeout=15, what="the program to end")
