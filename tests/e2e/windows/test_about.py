"""The Windows program's About window under Wine: its size, the gradient on
screen, and its Home and Contact buttons reaching the browser registered for
".htm"."""

import re

from harness import wait_for
from winharness import WM_CLOSE, WineCase, choose_from_menu

ABOUT = 6
# BakImage's place in the client area: BakPanel at (150, 60), the image at
# (2, 2) inside it, 200 x 100.
GRADIENT_LEFT, GRADIENT_TOP = 152, 62
# Red, green, blue at (column, row) of the gradient (corner 241, 240, 239,
# base 172, 167, 162); only places that no text or button covers.
GRADIENT = [
    ((0, 0), (241, 240, 239)),
    ((199, 0), (173, 168, 163)),
    ((0, 99), (173, 168, 163)),
    ((100, 0), (221, 219, 216)),
    ((0, 50), (221, 219, 216)),
]
# Button centres in the client area: HomeBt at (9, 79) and ContactBt at
# (201, 79) inside BakPanel.
HOME = (150 + 9 + 45, 60 + 79 + 12)
CONTACT = (150 + 201 + 20, 60 + 79 + 12)


class AboutTest(WineCase):
    def open_about(self):
        self.desktop.start_and_wait_for_icon()
        # The window with the frame a window manager draws, as users see
        # it; started once the icon is docked, which is the step it could
        # disturb.
        self.desktop.start_wm()
        self.addCleanup(self.desktop.stop_wm)
        choose_from_menu(self.desktop, ABOUT)
        records = wait_for(lambda: self.desktop.windows("about"), timeout=30,
                           what="the About window")
        self.assertEqual(len(records), 1)
        _, window, _, width, height, x, y, title = records[0]
        self.assertEqual(title, "About...")
        # Painted once it is on screen: the X window shows it.
        wait_for(lambda: self.desktop.windows_named("^About\\.\\.\\.$"), timeout=30,
                 what="the About window on screen")
        return window, (int(width), int(height)), (int(x), int(y))

    def click(self, origin, at):
        self.desktop.x("xdotool", "mousemove", str(origin[0] + at[0]), str(origin[1] + at[1]),
                       "click", "1")

    def browser_address(self):
        """The address the fake browser was started with: its command line
        is the registered one, "browser" -url "%1"."""
        line = wait_for(self.desktop.browser_line, timeout=30, what="the browser to start")
        match = re.fullmatch(r'"[^"]+" -url "([^"]*)"', line)
        self.assertTrue(match, line)
        return match.group(1)

    def test_size_and_gradient_on_screen(self):
        window, size, origin = self.open_about()
        self.assertEqual(size, (400, 170))

        def gradient_drawn():
            screen = self.desktop.screenshot()
            return [screen[origin[1] + GRADIENT_TOP + row][origin[0] + GRADIENT_LEFT + column]
                    for (column, row), _ in GRADIENT] == [rgb for _, rgb in GRADIENT]

        wait_for(gradient_drawn, timeout=10, what="the gradient's pixels")
        x_window = self.desktop.windows_named("^About\\.\\.\\.$")[0]
        self.desktop.publish_window("windows-about.png", x_window)
        self.desktop.post(window, WM_CLOSE)
        wait_for(lambda: not self.desktop.windows("about"), timeout=10,
                 what="the About window to close")
        self.assertIsNone(self.desktop.processes[-1].poll())

    def test_home_and_contact_reach_the_browser(self):
        _, _, origin = self.open_about()
        self.click(origin, HOME)
        self.assertEqual(self.browser_address(), self.desktop.text("HomePageAddress"))

        self.desktop.reset_browser()
        self.click(origin, CONTACT)
        address = self.browser_address()
        text = self.desktop.text
        start = (text("ContactPageAddress") + "?" + text("ContactNameKey")
                 + self.desktop.tool("stored", "ProductName") + "&" + text("ContactIdKey"))
        self.assertTrue(address.startswith(start), address)
        identification = self.desktop.tool("decode", address[len(start):]).split("|")
        self.assertEqual(identification[0], text("MachineIdPrefix"))
        self.assertRegex(identification[1], r"^[0-9A-F]{8}$")
