"""The running monitor in a real tray: icon, gauge, single instance, closes."""

import os
import signal
import subprocess
import sys
import time
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, busy_child, wait_for  # noqa: E402


class TrayTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()

    def tearDown(self):
        self.desktop.close()

    def start_and_wait_for_icon(self, *args, **env):
        process = self.desktop.start(*args, **env)
        wait_for(self.desktop.icon_geometry, timeout=10, what="the icon to embed")
        return process

    def test_icon_embeds_showing_the_gauge_and_settles_on_the_empty_image(self):
        self.start_and_wait_for_icon()
        # Polls are spaced so that the test's own work has left the falling peak.
        level = wait_for(lambda: self.desktop.icon_level() == 0, timeout=30, interval=1.5,
                         what="the empty gauge on an idle machine")
        self.assertTrue(level)
        self.desktop.publish_icon("linux-tray-idle.png", 0)

    def test_busy_processor_fills_the_gauge_and_it_empties_again(self):
        self.start_and_wait_for_icon()
        child = busy_child(0)
        try:
            wait_for(lambda: self.desktop.icon_level() == 16, timeout=3,
                     what="the full gauge with its red rows")
        finally:
            child.kill()
            child.wait()
        wait_for(lambda: self.desktop.icon_level() == 0, timeout=30, interval=1.5,
                 what="the empty gauge")

    def test_second_copy_says_so_then_exits_and_first_keeps_running(self):
        first = self.start_and_wait_for_icon()
        second = self.desktop.start()
        box = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=10,
                       what="the duplicate's message box")
        self.assertIsNone(second.poll())  # waits for the box to be dismissed
        # The box is all the duplicate shows: no icon of its own beside the first.
        time.sleep(1.0)
        self.assertEqual(self.desktop.icon_count(), 1)
        self.desktop.x("xdotool", "key", "--window", box[0], "Return")
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertIsNone(first.poll())
        self.assertTrue(self.desktop.icon_geometry())

    def test_two_copies_started_together_leave_exactly_one_running(self):
        first, second = self.desktop.start(), self.desktop.start()
        boxes = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=15,
                         what="one duplicate's message box")
        time.sleep(1.0)
        boxes = self.desktop.windows_named("^Vantorel$")
        self.assertEqual(len(boxes), 1)
        self.desktop.x("xdotool", "key", "--window", boxes[0], "Return")
        wait_for(lambda: (first.poll() is None) != (second.poll() is None), timeout=10,
                 what="one copy to end")
        ended = first if first.poll() is not None else second
        self.assertEqual(ended.returncode, 0)
        time.sleep(0.5)
        self.assertEqual([first.poll(), second.poll()].count(None), 1)

    def expect_guard_failure(self):
        """A copy whose guard cannot be made: its box, no icon, then status 1."""
        process = self.desktop.start()
        box = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=10,
                       what="the guard's message box")
        time.sleep(1.0)
        self.assertIsNone(process.poll())  # waits for the box to be dismissed
        self.assertEqual(self.desktop.icon_count(), 0)
        self.desktop.x("xdotool", "key", "--window", box[0], "Return")
        self.assertEqual(process.wait(timeout=10), 1)

    def test_a_folder_at_the_lock_file_is_no_running_copy(self):
        # The lock file's name comes from a first run that held it.
        first = self.start_and_wait_for_icon()
        locks = [n for n in os.listdir(self.desktop.runtime) if n.endswith(".lock")]
        self.assertEqual(len(locks), 1)
        first.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(timeout=10), 0)
        wait_for(lambda: self.desktop.icon_geometry() is None, timeout=5,
                 what="the first icon to leave the tray")
        lock = os.path.join(self.desktop.runtime, locks[0])
        os.remove(lock)
        os.mkdir(lock)
        self.expect_guard_failure()

    def test_a_runtime_folder_open_to_all_is_no_running_copy(self):
        os.chmod(self.desktop.runtime, 0o777)
        self.expect_guard_failure()

    def test_sigterm_exits_cleanly_and_removes_the_icon(self):
        process = self.start_and_wait_for_icon()
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)
        wait_for(lambda: self.desktop.icon_geometry() is None, timeout=5,
                 what="the icon to leave the tray")

    def test_first_start_writes_the_default_settings(self):
        process = self.start_and_wait_for_icon()
        settings = os.path.join(self.desktop.config, "Tolvane", "Vantorel.reg")
        wait_for(lambda: os.path.exists(settings), what="the settings file")
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)
        # A new settings file is UTF-16 with its byte order mark, as regedit exports.
        with open(settings, encoding="utf-16") as f:
            text = f.read()
        self.assertIn('"BusyAlert"=dword:00000001', text)
        self.assertIn('"SaveLog"=dword:00000000', text)
        log = os.path.join(self.desktop.state, "Vantorel", "Vantorel.log")
        self.assertIn('"LogFile"="%s"' % log.replace("\\", "\\\\"), text)
        self.assertFalse(os.path.exists(log))  # logging is off by default


def icon_names(desktop):
    """The names of the program's windows in the tray panel."""
    names = []
    for window, _, _, _, _ in desktop.icon_windows():
        props = desktop.x("xprop", "-id", window, "WM_CLASS", "WM_NAME")
        if '"vantorel"' in props:
            names.append(props.split("WM_NAME", 1)[1].split("=", 1)[1].strip().strip('"'))
    return names


class LateTrayTest(unittest.TestCase):
    def test_icon_appears_once_a_tray_host_starts(self):
        desktop = Desktop(with_tray=False)
        try:
            process = desktop.start()
            time.sleep(1.0)
            self.assertIsNone(process.poll(), "must keep running without a tray host")
            desktop.start_tray()
            wait_for(desktop.icon_geometry, timeout=10, what="the icon in the late tray")
            self.assertIsNone(process.poll())
            # Named for assistive technology, though the window came late.
            wait_for(lambda: icon_names(desktop) == ["Vantorel"], timeout=10,
                     what="the icon's name, not %s" % icon_names(desktop))
        finally:
            desktop.close()


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_it_says_so_in_one_line_and_fails(self):
        env = {"PATH": os.environ.get("PATH", ""), "HOME": "/nonexistent"}
        result = subprocess.run([harness.BINARY], env=env, capture_output=True, text=True,
                                timeout=20)
        self.assertNotEqual(result.returncode, 0)
        self.assertLess(result.returncode, 128)  # an exit, not an abort
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn("display", result.stderr)

    def test_help_and_version_print_and_exit(self):
        # packaging_test_metadata holds the version itself to the project's.
        for flag, pattern in (("--help", r"^Usage"),
                              ("--version", r"^Vantorel \d+\.\d \(build \d{6}\)\n$")):
            result = subprocess.run([harness.BINARY, flag], capture_output=True, text=True,
                                    timeout=20, env={"PATH": os.environ.get("PATH", "")})
            self.assertEqual(result.returncode, 0)
            self.assertRegex(result.stdout, pattern)


if __name__ == "__main__":
    harness.main()
