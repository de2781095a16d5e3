"""The About window of the real program: look, links, keys, stacking, Exit."""

import json
import os
import re
import socket
import subprocess
import sys
import time
import unittest

# The harness is shared with the Windows program's tests, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Desktop, open_menu_and_choose, wait_for  # noqa: E402

ABOUT, EXIT = 6, 5


def tool(*args, env=None):
    return subprocess.run([harness.TOOL, *args], capture_output=True, text=True, env=env,
                          check=True).stdout


class AboutTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.record = os.path.join(self.desktop.root, "browser-calls.jsonl")
        self.install_fake_browser()
        self.process = self.desktop.start()
        wait_for(self.desktop.icon_geometry, timeout=20, what="the icon")

    def tearDown(self):
        self.desktop.close()

    def install_fake_browser(self):
        root = self.desktop.root
        browser = os.path.join(root, "fake-browser")
        with open(browser, "w") as f:
            f.write("#!/usr/bin/env python3\nimport json, sys\n"
                    "with open(%r, 'a') as f:\n    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                    % self.record)
        os.chmod(browser, 0o755)
        applications = os.path.join(root, "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "fakebrowser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Fake Browser\n"
                    "Exec=%s --new-window %%u\n" % browser)
        os.makedirs(os.path.join(root, "share", "mime"))
        with open(os.path.join(root, "share", "mime", "globs2"), "w") as f:
            f.write("50:text/html:*.htm\n50:text/html:*.html\n")
        with open(os.path.join(self.desktop.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=fakebrowser.desktop\n")

    def open_about(self):
        before = set(self.desktop.windows_named("^About"))
        open_menu_and_choose(self.desktop, ABOUT)
        new = wait_for(lambda: set(self.desktop.windows_named("^About")) - before, timeout=10,
                       what="the About window")
        window = new.pop()
        time.sleep(0.3)
        return window

    def origin(self, window):
        info = self.desktop.x("xwininfo", "-id", window)
        x = int(info.split("Absolute upper-left X:")[1].split()[0])
        y = int(info.split("Absolute upper-left Y:")[1].split()[0])
        return x, y

    def close_box(self, window):
        """Screen centre of the close button that the window manager draws in
        the window's title bar: the rightmost square button above the client
        area in the frame around it."""
        info = self.desktop.x("xwininfo", "-children", "-id", window)
        frame = info.split("Parent window id:")[1].split()[0]
        _, top = self.origin(window)
        buttons = []
        for line in self.desktop.x("xwininfo", "-tree", "-id", frame).splitlines():
            match = re.match(r"\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$",
                             line)
            if not match:
                continue
            w, h, x, y = (int(group) for group in match.groups())
            if w == h >= 8 and y + h <= top:
                buttons.append((x, y, w))
        self.assertTrue(buttons, "the window manager drew no title bar buttons")
        x, y, w = max(buttons)
        return x + w // 2, y + w // 2

    def click_close_box(self, window):
        x, y = self.close_box(window)
        self.desktop.x("xdotool", "mousemove", str(x), str(y), "click", "1")

    def window_manager_round_trip(self):
        """Returns once the window manager has handled every input event sent
        before: it answers a request for one more desktop only after them."""
        count = int(self.desktop.x("xdotool", "get_num_desktops"))
        self.desktop.x("xdotool", "set_num_desktops", str(count + 1))
        wait_for(lambda: int(self.desktop.x("xdotool", "get_num_desktops")) == count + 1,
                 timeout=10, what="the window manager")

    def click(self, window, cx, cy):
        x, y = self.origin(window)
        self.desktop.x("xdotool", "mousemove", str(x + cx), str(y + cy), "click", "1")

    def calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            return [json.loads(line) for line in f]

    def test_flat_look_and_gradient_without_a_compositor(self):
        window = self.open_about()
        x, y = self.origin(window)
        screen = self.desktop.screenshot()
        self.assertEqual(screen[y + 100][x + 5], (240, 240, 240), "flat look, GoldPanel hidden")
        # BakImage sits at (152, 62) in the client area and is 200 x 100.
        self.assertEqual(screen[y + 62][x + 152], (241, 240, 239))
        self.assertEqual(screen[y + 62][x + 351], (173, 168, 163))
        self.assertEqual(screen[y + 161][x + 152], (173, 168, 163))
        # (199, 99) lies under the Contact button; these two are in the open.
        self.assertEqual(screen[y + 62][x + 252], (221, 219, 216))
        self.assertEqual(screen[y + 112][x + 152], (221, 219, 216))
        self.desktop.publish_window("linux-about.png", window)

    def test_title_is_the_window_logics_alone(self):
        # Qt appends an application display name to every title on X11; the
        # title bar must read exactly what the window logic gives.
        window = self.open_about()
        for prop in ("WM_NAME", "_NET_WM_NAME"):
            out = self.desktop.x("xprop", "-id", window, prop)
            self.assertEqual(out.split("=", 1)[1].strip(), '"About..."', prop)

    def test_each_link_opens_its_address_in_the_associated_browser(self):
        window = self.open_about()
        targets = [
            ((79, 161), tool("fixed", "MakerSiteAddress")),
            ((204, 151), tool("fixed", "HomePageAddress")),
            ((300, 151), tool("fixed", "DonatePageAddress")),
        ]
        for count, ((cx, cy), address) in enumerate(targets, 1):
            self.click(window, cx, cy)
            wait_for(lambda: len(self.calls()) == count, timeout=10, what="the browser call")
            self.assertEqual(self.calls()[-1], ["--new-window", address])

        self.click(window, 371, 151)
        wait_for(lambda: len(self.calls()) == 4, timeout=10, what="the contact call")
        arguments = self.calls()[-1]
        self.assertEqual(arguments[0], "--new-window")
        page, query = arguments[1].split("?", 1)
        self.assertEqual(page, tool("fixed", "ContactPageAddress"))
        name_key, id_key = tool("fixed", "ContactNameKey"), tool("fixed", "ContactIdKey")
        expected_start = name_key + tool("stored-product-name") + "&" + id_key
        self.assertTrue(query.startswith(expected_start), query)
        fields = tool("decode", query[len(expected_start):]).split("|")
        self.assertEqual(fields[0], tool("fixed", "MachineIdPrefix"))
        self.assertRegex(fields[1], r"^[0-9A-F]{8}$")
        # The build number is the one `--version` prints.
        printed = subprocess.run([harness.BINARY, "--version"], capture_output=True, text=True,
                                 check=True).stdout
        build = re.search(r"\(build (\d{6})\)", printed).group(1)
        self.assertEqual(fields[2:], ["0", build, socket.gethostname(), ""])

    def test_buttons_take_the_focus_in_order_and_work_with_enter_and_space(self):
        window = self.open_about()
        wait_for(lambda: self.desktop.x("xdotool", "getactivewindow").strip() == window,
                 what="the About window to have the focus")
        home, donate = tool("fixed", "HomePageAddress"), tool("fixed", "DonatePageAddress")
        # Tab goes round the three buttons, left to right.
        steps = [(["Tab", "Return"], home), (["Tab", "space"], donate),
                 (["Tab", "KP_Enter"], None), (["Tab", "space"], home)]
        for count, (keys, address) in enumerate(steps, 1):
            self.desktop.x("xdotool", "key", *keys)
            wait_for(lambda: len(self.calls()) == count, timeout=10,
                     what="the browser call after %s: %s" % (keys, self.calls()))
            if address:
                self.assertEqual(self.calls()[-1], ["--new-window", address], keys)
            else:
                self.assertTrue(self.calls()[-1][1].startswith(
                    tool("fixed", "ContactPageAddress") + "?"), self.calls()[-1])

    def test_close_box_closes_it_and_the_program_goes_on(self):
        window = self.open_about()
        self.click_close_box(window)
        wait_for(lambda: window not in self.desktop.windows_named("^About"), timeout=5,
                 what="the About window to close")
        self.assertIsNone(self.process.poll())

    def test_alt_f4_leaves_it_open(self):
        window = self.open_about()
        # The window manager closes the focused window on Alt+F4.
        wait_for(lambda: self.desktop.x("xdotool", "getactivewindow").strip() == window,
                 what="the About window to have the focus")
        before = set(self.desktop.visible_app_windows())
        x, y = self.origin(window)
        self.desktop.x("xdotool", "keydown", "alt", "key", "F4")
        try:
            # Alt stays down until the program has seen the close request:
            # the window manager has sent it once it has handled the keys,
            # and the program handles its events in order, so a tooltip for
            # a later pointer move shows that the request was dealt with.
            self.window_manager_round_trip()
            # Only moved over HomeBt: with Alt down a click would drag the window.
            self.desktop.x("xdotool", "mousemove", str(x + 204), str(y + 151))
            wait_for(lambda: set(self.desktop.visible_app_windows()) - before
                     or window not in self.desktop.windows_named("^About"),
                     timeout=10, what="the tooltip or the window to close")
        finally:
            self.desktop.x("xdotool", "keyup", "alt")
        self.assertIn(window, self.desktop.windows_named("^About"))
        self.assertIsNone(self.process.poll())

    def test_second_about_brings_the_open_one_forward_and_exit_ends_the_program(self):
        first = self.open_about()
        # Something else takes the foreground meanwhile.
        other = subprocess.Popen(["xmessage", "-name", "other", "other window"],
                                 env=self.desktop.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: self.desktop.x("xdotool", "getactivewindow").strip()
                     not in ("", first), timeout=10, what="another window in front")
            open_menu_and_choose(self.desktop, ABOUT)
            wait_for(lambda: self.desktop.x("xdotool", "getactivewindow").strip() == first,
                     timeout=10, what="the open About window in front")
            self.assertEqual(self.desktop.windows_named("^About"), [first], "no second one")
        finally:
            other.kill()
            other.wait()
        open_menu_and_choose(self.desktop, EXIT)
        self.assertEqual(self.process.wait(timeout=10), 0)


if __name__ == "__main__":
    harness.main()
