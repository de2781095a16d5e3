"""The Windows program's tray icon under Wine, docked in a real X tray: the
gauge's pixels, a busy processor, pause and resume from the real menu, and a
second copy."""

import time

from harness import busy_child, expected_image, matches, wait_for
from winharness import IDOK, WM_COMMAND, WineCase, choose_from_menu

PAUSE = 1
RED_LEVELS = (14, 15, 16)
# Green rows only: a quarter of a processor or less.
IDLE_LEVELS = (0, 1, 2, 3, 4)


class TrayTest(WineCase):
    def test_idle_machine_shows_a_low_green_gauge_pixel_for_pixel(self):
        self.desktop.start_and_wait_for_icon()
        # Under Wine the program's own tick costs the wine server, the tray
        # and the X server a few milliseconds, which the kernel's 10 ms
        # accounting often charges to the window it falls in: an idle machine
        # shows the first levels rather than an empty gauge for a second on
        # end. Polls are spaced so that the test's own work has left the
        # falling peak.
        def low_picture():
            # One reading, matched pixel for pixel against each low picture.
            pixels, _ = self.desktop.icon_pixels()
            return [level for level in IDLE_LEVELS if matches(pixels, expected_image(level))]

        shown = wait_for(low_picture, timeout=60, interval=1.5, what="a low gauge on an idle machine")
        self.assertEqual(len(shown), 1, "one picture, exactly: %r" % shown)

    def test_busy_processor_drives_the_gauge_red_and_back(self):
        self.desktop.start_and_wait_for_icon()
        child = busy_child(0)
        try:
            wait_for(lambda: self.desktop.icon_level() == 16, timeout=20,
                     what="the full gauge with its red rows")
            # The full gauge shows every colour of the table.
            self.desktop.publish_icon("windows-tray.png", 16, timeout=20)
        finally:
            child.kill()
            child.wait()
        wait_for(lambda: self.desktop.icon_level() not in RED_LEVELS + (None,), timeout=60,
                 interval=1.5, what="the gauge to leave the red levels")

    def test_pause_from_the_menu_then_a_left_click_resumes(self):
        self.desktop.start_and_wait_for_icon()
        choose_from_menu(self.desktop, PAUSE)
        wait_for(lambda: self.desktop.icon_level() == 17, timeout=10, what="the paused image")
        time.sleep(0.5)
        self.assertEqual(self.desktop.icon_level(), 17)  # no tick while paused
        self.desktop.publish_icon("windows-tray-paused.png", 17, timeout=5)
        self.desktop.click_icon(1)
        wait_for(lambda: self.desktop.icon_level() not in (None, 17), timeout=10,
                 what="the gauge image after the click")

    def test_second_copy_says_already_running_and_ends(self):
        first, _ = self.desktop.start_and_wait_for_icon()
        first_pids = set(self.desktop.main_windows().values())
        second = self.desktop.start()

        def duplicate_box():
            return [record for record in self.desktop.windows("box")
                    if record[2] not in first_pids and record[3] == "1"]

        boxes = wait_for(duplicate_box, timeout=60, what="the second copy's message box")
        self.assertEqual(len(boxes), 1)
        _, box, _, _, title, text = boxes[0]
        self.assertEqual(title, "Vantorel")
        self.assertEqual(text, self.desktop.text("ProductName") + " already running.")
        self.assertIsNone(second.poll())  # waits for the box to be dismissed
        self.assertEqual(self.desktop.icon_count(), 1)
        self.desktop.post(box, WM_COMMAND, IDOK)
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertIsNone(first.poll())
        self.assertEqual(set(self.desktop.main_windows().values()), first_pids)
        self.assertEqual(self.desktop.icon_count(), 1)

