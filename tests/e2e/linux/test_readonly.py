"""The real program in a home where nothing can be written: every failure to
store a setting, the login entry or the log is told with the file and the
system's reason."""

import os
import sys
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, open_menu_and_choose, wait_for  # noqa: E402

SAVE_LOG, START_AT_LOGIN, EXIT = 3, 4, 5
# The superuser writes through permission bits: the program then runs as
# nobody, in folders root owns.
NOBODY = 65534


class ReadOnlyHomeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        as_user = NOBODY if os.geteuid() == 0 else None
        for folder in (self.desktop.home, self.desktop.config, self.desktop.state):
            os.chmod(folder, 0o555)
        self.process = self.desktop.start(as_user=as_user)

    def tearDown(self):
        for folder in (self.desktop.home, self.desktop.config, self.desktop.state):
            os.chmod(folder, 0o755)
        self.desktop.close()

    def box(self, what):
        """The text of the one box open now, which is then dismissed."""
        boxes = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=20, what=what)
        self.assertEqual(len(boxes), 1, what)
        text = self.desktop.box_text(boxes[0])
        self.desktop.x("xdotool", "key", "Return")
        wait_for(lambda: not self.desktop.windows_named("^Vantorel$"), timeout=10,
                 what="the box to close")
        return text

    def test_each_failure_names_the_file_and_the_reason(self):
        denied = "(Permission denied)."
        settings = os.path.join(self.desktop.config, "Tolvane")
        self.assertEqual(self.box("the start-up's box"),
                         "Failed to set data for 'BusyAlert': cannot create the folder '%s' %s"
                         % (settings, denied))
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")

        open_menu_and_choose(self.desktop, START_AT_LOGIN)
        self.assertEqual(self.box("the login entry's box"),
                         "Failed to set data for 'Vantorel': cannot create the folder '%s' %s"
                         % (os.path.join(self.desktop.config, "autostart"), denied))

        open_menu_and_choose(self.desktop, SAVE_LOG)
        self.assertEqual(self.box("the option's box"),
                         "Failed to set data for 'BusyAlert': cannot create the folder '%s' %s"
                         % (settings, denied))

        # Logging is on for this run; the closing line cannot be written, and
        # the cause is the log's folder, not the file.
        open_menu_and_choose(self.desktop, EXIT)
        folder = os.path.join(self.desktop.state, "Vantorel")
        self.assertEqual(self.box("the closing line's box"),
                         "Cannot create the log file '%s': its folder '%s' cannot be created %s"
                         % (os.path.join(folder, "Vantorel.log"), folder, denied))
        self.assertEqual(self.process.wait(timeout=10), 0)
        self.assertEqual(sorted(os.listdir(self.desktop.config)), [])


if __name__ == "__main__":
    harness.main()
