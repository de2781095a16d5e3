"""The Windows program's tray menu under Wine: its switches in the registry,
the autostart entry, the event log and the menu's look."""

import os
import re
import shutil

import harness
from harness import wait_for
from winharness import RUN_KEY, SETTINGS_KEY, WM_CLOSE, WineCase, choose_from_menu, windows_path

PAUSE, BUSY_ALERT, SAVE_LOG, START_AT_LOGIN, EXIT, ABOUT = 1, 2, 3, 4, 5, 6
SELECT = (206, 210, 219)
GREY = (128, 128, 128)


class MenuTest(WineCase):
    def settings(self):
        return self.desktop.reg_values(SETTINGS_KEY)

    def test_first_start_then_each_switch_stores_all_settings(self):
        self.desktop.start_and_wait_for_icon()
        log_file = windows_path(os.path.join(self.desktop.program_dir, "Vantorel.log"))
        first = {"BusyAlert": ("REG_DWORD", "0x1"), "SaveLog": ("REG_DWORD", "0x0"),
                 "LogFile": ("REG_SZ", log_file)}
        self.assertEqual(self.settings(), first)
        steps = [
            (BUSY_ALERT, {"BusyAlert": ("REG_DWORD", "0x0")}),
            (SAVE_LOG, {"SaveLog": ("REG_DWORD", "0x1")}),
            (BUSY_ALERT, {"BusyAlert": ("REG_DWORD", "0x1")}),
            (SAVE_LOG, {"SaveLog": ("REG_DWORD", "0x0")}),
        ]
        expected = dict(first)
        for item, change in steps:
            with self.subTest(item=item, change=change):
                choose_from_menu(self.desktop, item)
                expected.update(change)
                wait_for(lambda: self.settings() == expected, timeout=10,
                         what="the settings %r, have %r" % (expected, self.settings()))
        # Neither switch touches the autostart entry.
        self.assertNotIn("Vantorel", self.desktop.reg_values(RUN_KEY) or {})

    def test_start_at_login_writes_and_removes_the_run_value(self):
        self.desktop.start_and_wait_for_icon()
        self.assertNotIn("Vantorel", self.desktop.reg_values(RUN_KEY) or {})
        choose_from_menu(self.desktop, START_AT_LOGIN)
        command = '"%s" /autorun' % windows_path(self.desktop.program)
        wait_for(lambda: (self.desktop.reg_values(RUN_KEY) or {}).get("Vantorel")
                 == ("REG_SZ", command), timeout=10, what="the Run value " + command)
        choose_from_menu(self.desktop, START_AT_LOGIN)
        wait_for(lambda: "Vantorel" not in (self.desktop.reg_values(RUN_KEY) or {}),
                 timeout=10, what="the Run value to go")

    def test_event_log_beside_the_program(self):
        log = os.path.join(self.desktop.program_dir, "Vantorel.log")
        process, _ = self.desktop.start_and_wait_for_icon()
        choose_from_menu(self.desktop, SAVE_LOG)
        self.assertFalse(os.path.exists(log), "switching the log on writes no line")
        choose_from_menu(self.desktop, EXIT)
        self.assertEqual(process.wait(timeout=30), 0)

        # Logging is on now: a start by the autostart entry, and a close
        # from outside the program.
        # Waits for no icon: a start again after a Wine glitch would log too.
        process = self.desktop.start("/AutoRun")
        window = self.desktop.main_window()
        wait_for(lambda: self.events(log)[1] == ["Closed by user", "Open"], timeout=30,
                 what="the opening line")
        self.desktop.post(window, WM_CLOSE)
        self.assertEqual(process.wait(timeout=30), 0)

        header, events = self.events(log)
        self.assertEqual(header, [self.desktop.text("ProductTitle").encode("cp1252"),
                                  self.desktop.text("InfoText1").encode("cp1252"), b""])
        self.assertEqual(events, ["Closed by user", "Open", "Closed"])

    def test_folder_outside_the_western_code_page(self):
        """Polish, Greek and CJK letters in the program's folder: the Run
        value, the default log path and a user's own log path stay exact."""
        folder = os.path.join(self.desktop.program_dir, "\u0141ukasz \u03a9 \u6f22")
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder, True)
        program = os.path.join(folder, "vantorel.exe")
        shutil.copy(self.desktop.program, program)
        self.desktop.reg_import("[%s]\r\n\"SaveLog\"=dword:00000001\r\n\r\n"
                                % SETTINGS_KEY.replace("HKCU", "HKEY_CURRENT_USER"))
        process, _ = self.desktop.start_and_wait_for_icon(program=program)
        log = os.path.join(folder, "Vantorel.log")
        self.assertEqual(self.desktop.reg_exact(SETTINGS_KEY).get("LogFile"), windows_path(log))
        choose_from_menu(self.desktop, START_AT_LOGIN)
        command = '"%s" /autorun' % windows_path(program)
        wait_for(lambda: (self.desktop.reg_exact(RUN_KEY) or {}).get("Vantorel") == command,
                 timeout=10, what="the Run value " + command)
        choose_from_menu(self.desktop, START_AT_LOGIN)
        wait_for(lambda: "Vantorel" not in (self.desktop.reg_exact(RUN_KEY) or {}),
                 timeout=10, what="the Run value to go")
        choose_from_menu(self.desktop, EXIT)
        self.assertEqual(process.wait(timeout=30), 0)
        self.assertEqual(self.events(log)[1], ["Open by user", "Closed by user"])

        # The user's own log file there is kept, read and written.
        own = os.path.join(folder, "Dziennik \u0107 \u03bb \u65e5.log")
        escaped = windows_path(own).replace("\\", "\\\\")
        self.desktop.reg_import("[%s]\r\n\"LogFile\"=\"%s\"\r\n\r\n"
                                % (SETTINGS_KEY.replace("HKCU", "HKEY_CURRENT_USER"), escaped))
        process = self.desktop.start("/autorun", program=program)
        window = self.desktop.main_window()
        wait_for(lambda: self.events(own)[1] == ["Open"], timeout=30, what="the opening line")
        self.desktop.post(window, WM_CLOSE)
        self.assertEqual(process.wait(timeout=30), 0)
        self.assertEqual(self.events(own)[1], ["Open", "Closed"])
        self.assertEqual(self.desktop.reg_exact(SETTINGS_KEY).get("LogFile"), windows_path(own))

    def events(self, path):
        """The header lines and the event texts; each line holds the date and
        time, two spaces and the event."""
        if not os.path.exists(path):
            return [], []
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[-1], b"", "every line ends in CR LF")
        texts = []
        for line in lines[3:-1]:
            match = re.fullmatch(rb"(\d[^ ]*[0-9](?: \S.*?)?)  (\S.*)", line)
            self.assertTrue(match, line)
            texts.append(match.group(2).decode("cp1252"))
        return lines[:3], texts

    def test_menu_look_follows_the_skin(self):
        self.desktop.start_and_wait_for_icon()
        path = os.path.join(self.desktop.root, "menu.png")
        x, y, w, h = choose_from_menu(self.desktop, PAUSE, screenshot=path)
        # The menu with the panel it came from: from the screen's top-left
        # corner to a margin past the menu.
        shot = harness.read_image(path)
        width, height = min(len(shot[0]), x + w + 16), min(len(shot), y + h + 16)
        self.desktop.publish_region("windows-menu.png", path, (0, 0, width, height))
        select = [(px, py) for py, row in enumerate(shot) for px, p in enumerate(row)
                  if p == SELECT]
        self.assertGreater(len(select), 200,
                           "the highlighted item is filled with the select colour")
        xs = [px for px, _ in select]
        ys = [py for _, py in select]
        left, right, top, bottom = min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1
        frame = [shot[top][left + 5], shot[bottom][left + 5], shot[top + 3][right]]
        self.assertEqual(frame, [GREY, GREY, GREY], "the highlighted item is framed in grey")
        # The item background is a gradient: a row below the highlight varies.
        row = shot[bottom + 12][left + 40:right - 5]
        self.assertGreater(len(set(row)), 3)
