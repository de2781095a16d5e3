"""The event log written by the real program: opening, closing and busy alerts."""

import os
import signal
import stat
import struct
import sys
import time
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, busy_child, wait_for  # noqa: E402


def write_settings(desktop, busy_alert, save_log, log_file):
    folder = os.path.join(desktop.config, "Tolvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Vantorel.reg"), "w", encoding="utf-8") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel]\r\n"
                '"BusyAlert"=dword:%08x\r\n"SaveLog"=dword:%08x\r\n"LogFile"="%s"\r\n'
                % (busy_alert, save_log, log_file.replace("\\", "\\\\").replace('"', '\\"')))


def events(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "every line ends in CR LF"
    return lines[:3], [line.split(b"  ", 1)[1].decode() for line in lines[3:-1]]


class LogDesktopCase(unittest.TestCase):
    """A desktop of its own and a log path in a folder of its own."""

    def setUp(self):
        self.desktop = Desktop()
        self.log = os.path.join(self.desktop.root, "logs", "events.log")
        os.makedirs(os.path.dirname(self.log))

    def tearDown(self):
        self.desktop.close()


class LogTest(LogDesktopCase):

    def test_autorun_start_and_sigterm_are_logged(self):
        write_settings(self.desktop, 0, 1, self.log)
        process = self.desktop.start("/AutoRun")
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        wait_for(lambda: os.path.exists(self.log), what="the log file")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)
        header, logged = events(self.log)
        self.assertEqual(header[2], b"")
        self.assertTrue(header[0].startswith(b"Vantorel"))
        self.assertEqual(logged, ["Open", "Closed"])

    def test_a_fifo_as_the_log_is_refused_and_the_program_stays_responsive(self):
        os.mkfifo(self.log)
        write_settings(self.desktop, 0, 1, self.log)
        process = self.desktop.start()
        # Start-up finishes: the icon is there and the failed opening line
        # is shown in an error box instead of holding the program.
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=10,
                 what="the error box")
        # The closing line cannot be written either: the close still ends
        # the program, and the FIFO is left as it was.
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.log).st_mode))

    def test_busy_alert_after_a_minute_logs_and_sounds_three_tones_and_a_lost_device_is_told_once(
            self):
        write_settings(self.desktop, 1, 1, self.log)
        process = self.desktop.start()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")
        wait_for(lambda: os.path.exists(self.log), what="the log file")
        child = busy_child(0)
        try:
            wait_for(lambda: "Busy alert!" in events(self.log)[1], timeout=100, interval=0.5,
                     what="the busy alert line")
            # The tones follow the tick that logged the alert.
            wait_for(lambda: len(self.desktop.openings) >= 1, timeout=10,
                     what="the alert in the sound sink")
            # The sound device goes away (ALSA reads its changed configuration
            # at the next opening); the alert ten seconds later is not heard,
            # and one box says so.
            with open(self.desktop.alsa_conf, "w") as conf:
                conf.write("pcm.!default { type hw card 97 device 0 }\n")
            box = wait_for(lambda: self.desktop.windows_named("^Vantorel$"), timeout=30,
                           interval=0.5, what="the box about the unheard alert")
            text = self.desktop.box_text(box[0])
            self.assertTrue(text.startswith("The busy alert cannot be heard: no sound device can "
                                            "be opened ("), text)
            self.desktop.x("xdotool", "key", "Return")
            wait_for(lambda: not self.desktop.windows_named("^Vantorel$"), timeout=10,
                     what="the box to close")
            # Not again in this run: the next alert passes without a box.
            wait_for(lambda: events(self.log)[1].count("Busy alert!") == 3, timeout=30,
                     interval=0.5, what="the third alert")
            time.sleep(1.0)
            self.assertEqual(self.desktop.windows_named("^Vantorel$"), [])
        finally:
            child.kill()
            child.wait()
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)
        self.assertEqual(events(self.log)[1],
                         ["Open by user", "Busy alert!", "Busy alert!", "Busy alert!", "Closed"])
        data = self.desktop.sound_samples()
        samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
        # One alert, one opening of the device: three tones of 250 ms
        # (12000 frames) with 50 ms (2400 frames) of silence between them.
        self.assertEqual(self.desktop.openings, [(3 * 12000 + 2 * 2400) * 2])
        for i in range(3):
            burst = samples[i * 14400:i * 14400 + 12000]
            crossings = sum(1 for a, b in zip(burst, burst[1:]) if a < 0 <= b)
            self.assertAlmostEqual(crossings / 0.25, 2300, delta=50)
            if i < 2:
                self.assertFalse(any(samples[i * 14400 + 12000:(i + 1) * 14400]))


if __name__ == "__main__":
    harness.main()
