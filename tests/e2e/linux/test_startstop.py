"""Starting and stopping the real program where things go wrong: a closing
line that cannot be written, odd arguments, no tray host, a stale Wayland
display."""

import os
import signal
import sys
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, open_menu_and_choose, wait_for  # noqa: E402
from test_log import LogDesktopCase, events, write_settings  # noqa: E402

BUSY_ALERT, EXIT = 2, 5


def output(process):
    with open(process.output_path, encoding="utf-8", errors="replace") as f:
        return f.read()


def own_lines(process):
    """The program's own lines on its output (Qt may add warnings of its own)."""
    return [line for line in output(process).splitlines() if line.startswith("vantorel:")]


class ClosingLineTest(LogDesktopCase):
    def start_logging(self, log_file):
        write_settings(self.desktop, 0, 1, log_file)
        process = self.desktop.start()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        return process

    def break_log(self):
        """Once the opening line is there, the log's name becomes a folder."""
        wait_for(lambda: os.path.exists(self.log), what="the log file")
        self.assertEqual(events(self.log)[1], ["Open by user"])
        os.remove(self.log)
        os.mkdir(self.log)

    def test_outside_close_ends_with_one_line_on_stderr(self):
        for name in ("/dev/full", "folder"):
            with self.subTest(log=name):
                if name == "/dev/full":
                    process = self.start_logging("/dev/full")
                else:
                    process = self.start_logging(self.log)
                    self.break_log()
                process.send_signal(signal.SIGTERM)
                self.assertEqual(process.wait(timeout=10), 0, output(process))
                lines = own_lines(process)
                self.assertEqual(len(lines), 1, output(process))
                self.assertIn("dev/full" if name == "/dev/full" else "events.log", lines[0])

    def test_exit_shows_the_error_box_then_ends(self):
        process = self.start_logging(self.log)
        self.break_log()
        open_menu_and_choose(self.desktop, EXIT)
        box = wait_for(lambda: self.desktop.windows_named("Vantorel"), timeout=10,
                       what="the error box")
        self.assertIsNone(process.poll())  # waits for the user to read it
        self.desktop.x("xdotool", "windowfocus", "--sync", box[-1], "key", "Return")
        self.assertEqual(process.wait(timeout=10), 0, output(process))
        self.assertEqual(own_lines(process), [])
        self.assertTrue(os.path.isdir(self.log))


class ArgumentTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.log = os.path.join(self.desktop.root, "events.log")
        write_settings(self.desktop, 0, 1, self.log)

    def tearDown(self):
        self.desktop.close()

    def test_first_argument_as_given_and_unknown_options_named(self):
        cases = [
            # arguments, opening line, lines on stderr
            (["-reverse", "/autorun"], "Open by user", []),
            (["/autorun", "-bogus"], "Open", ["vantorel: unknown option '-bogus' ignored"]),
        ]
        for arguments, opening, lines in cases:
            with self.subTest(arguments=arguments):
                if os.path.exists(self.log):
                    os.remove(self.log)
                process = self.desktop.start(*arguments)
                wait_for(lambda: os.path.exists(self.log), timeout=20, what="the log file")
                process.send_signal(signal.SIGTERM)
                self.assertEqual(process.wait(timeout=10), 0, output(process))
                self.assertEqual(events(self.log)[1], [opening, "Closed"])
                self.assertEqual(own_lines(process), lines)


class DamagedSettingsLineTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.settings = os.path.join(self.desktop.config, "Tolvane", "Vantorel.reg")
        os.makedirs(os.path.dirname(self.settings))
        with open(self.settings, "w", encoding="utf-8") as f:
            f.write("Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel]\n"
                    '"BusyAlert"=dword:123456789\n"SaveLog"=dword:0\n')

    def tearDown(self):
        self.desktop.close()

    def test_the_line_is_told_in_plain_words_and_choosing_the_option_repairs_it(self):
        process = self.desktop.start()
        box = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=20,
                       what="the box about the line")
        text = self.desktop.box_text(box[0])
        self.assertTrue(text.startswith("The settings file %s, line 4, cannot be read ("
                                        % self.settings), text)
        self.assertIn("Correct or delete that line, or choose the option from the menu again, "
                      "which replaces it.", text)
        self.assertNotIn("regedit", text)
        self.desktop.x("xdotool", "key", "Return")
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        # The alert was on by default; off and on again, as a user would.
        open_menu_and_choose(self.desktop, BUSY_ALERT)
        open_menu_and_choose(self.desktop, BUSY_ALERT)
        open_menu_and_choose(self.desktop, EXIT)
        self.assertEqual(process.wait(timeout=10), 0, output(process))
        with open(self.settings, encoding="utf-8") as f:
            stored = f.read()
        self.assertNotIn("123456789", stored)
        self.assertEqual(stored.count('"BusyAlert"='), 1, stored)
        self.assertIn('"BusyAlert"=dword:00000001', stored)

        # The next start has nothing to tell.
        again = self.desktop.start()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        self.assertEqual(own_lines(again), [])
        self.assertEqual(self.desktop.windows_named("^Vantorel$"), [])
        again.send_signal(signal.SIGTERM)
        self.assertEqual(again.wait(timeout=10), 0, output(again))


class DisplayTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(with_tray=False)

    def tearDown(self):
        self.desktop.close()

    def test_stale_wayland_and_no_tray_runs_on_x11_and_says_so_once(self):
        process = self.desktop.start(WAYLAND_DISPLAY="wayland-stale", QT_QPA_PLATFORM="")
        wait_for(lambda: own_lines(process) or process.poll() is not None, timeout=30,
                 what="a word about the tray")
        self.assertIsNone(process.poll(), output(process))
        self.assertEqual(len(own_lines(process)), 1, output(process))
        self.assertIn("no system tray", own_lines(process)[0])
        # The user, who reads no error output, is told in one box, and how to
        # get a tray.
        box = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=10,
                       what="the box about the missing tray")
        self.assertEqual(len(box), 1)
        text = self.desktop.box_text(box[0])
        self.assertTrue(text.startswith("No notification area (system tray) was found"), text)
        self.assertIn("On GNOME, install and switch on the AppIndicator extension", text)
        # Started again from the menu, the second copy says its own words.
        second = self.desktop.start()
        boxes = wait_for(lambda: set(self.desktop.windows_named("^Vantorel$")) - set(box),
                         timeout=20, what="the second copy's box")
        self.assertEqual(self.desktop.box_text(boxes.pop()), "Vantorel already running.")
        self.desktop.x("xdotool", "key", "Return")
        self.assertEqual(second.wait(timeout=10), 0, output(second))
        self.assertEqual(self.desktop.windows_named("^Vantorel$"), box, "one box, not two")
        # A tray that arrives later gets the icon.
        self.desktop.start_tray()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon in the late tray")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0, output(process))
        self.assertEqual(len(own_lines(process)), 1, output(process))

    def test_no_display_at_all_says_why(self):
        process = self.desktop.start(WAYLAND_DISPLAY="wayland-stale", DISPLAY="",
                                     QT_QPA_PLATFORM="")
        self.assertEqual(process.wait(timeout=20), 1, output(process))
        lines = own_lines(process)
        self.assertEqual(len(lines), 1, output(process))
        self.assertIn("'wayland-stale' does not answer", lines[0])
        self.assertIn("DISPLAY is not set", lines[0])


if __name__ == "__main__":
    harness.main()
