"""Runs the Windows program under Wine on the Linux end-to-end desktop (Xvfb
and trayer): one desktop and one Wine prefix for the whole suite, since
making a prefix costs far more than a test. Wine docks its tray icons into
the X tray over XEmbed by itself when a tray runs and Wine is not in
virtual-desktop mode (a fresh prefix is not).

Run as: python3 winharness.py --binary vantorel.exe --tool
e2e_win_tool.exe --browser fakebrowser.exe [unittest arguments]

The installer's tests (test_install.py) run only when given the build's
package inputs, --packages BUILD/packaging/windows-inputs.json, from which
they make their packages with scripts/windows-packages.py; --msi FILE tests
a package made elsewhere (a release) in place of the one of the build's
version, and --package-program EXE packages that program in place of the
build's vantorel.exe (to try the tests with another build)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)

import harness  # noqa: E402
from harness import Desktop, wait_for  # noqa: E402

BROWSER = None
DESKTOP = None
# The installer's tests: the build's package inputs, a package to use in
# place of the build version's, a program to package in place of the build's.
PACKAGES = None
MSI = None
PACKAGE_PROGRAM = None

SETTINGS_KEY = "HKCU\\Software\\Tolvane\\Vantorel"
RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
WM_NULL, WM_CLOSE, WM_COMMAND, IDOK = 0, 0x10, 0x111, 1
# Wine publishes no processor performance counters: the program says so once
# and takes the kernel's processor times from then on.
NO_COUNTERS = ('Unable to locate the "Processor" performance object.\n'
               "Windows' processor performance counters are missing or disabled "
               '("lodctr /R", run as administrator, rebuilds them); Vantorel takes each '
               "processor's times from the system instead.")


def windows_path(path):
    """The path as Wine's programs see it: the Z: drive is the root folder."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(field):
    """A field of e2e_win_tool's output as the text it stands for."""
    escapes = {"n": "\n", "r": "\r", "t": "\t"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), field)


class WineDesktop(Desktop):
    """The e2e desktop with a Wine prefix whose server and shell (explorer,
    which owns the tray icons and hands them to the X tray) run on it."""

    def __init__(self, shell=None):
        # With shell ("NAME,WIDTHxHEIGHT"), every program of the prefix runs
        # in Wine's own virtual desktop of that name, whose taskbar holds the
        # tray icons: no X tray then.
        self.shell = shell
        # No window manager: with openbox running, Wine 8 now and then lets
        # it manage a new tray icon window for a moment before the tray
        # takes it; the window is then activated and Wine's drawing of the
        # icon never reaches the screen (about one start in four here). The
        # program's own windows need none: Wine places them itself. A test
        # that wants a window's frame starts one once the icon is docked.
        super().__init__(with_tray=shell is None, with_wm=False)
        self.prefix = os.path.join(self.root, "prefix")
        os.makedirs(self.prefix)
        self.program_dir = os.path.join(self.root, "program")
        os.makedirs(self.program_dir)
        # A copy of its own, so that its folder (the default log's place)
        # holds nothing from another run.
        self.program = os.path.join(self.program_dir, "vantorel.exe")
        shutil.copy(harness.BINARY, self.program)
        self.record = os.path.join(self.root, "browser-record.txt")
        self.wine_env = dict(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                             # No Linux menu entries for the Start menu's shortcuts.
                             WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d",
                             # The Western code page (1252), as the fixed texts expect.
                             LANG="C.UTF-8", LC_ALL="C.UTF-8",
                             VANTOREL_FAKEBROWSER_RECORD=windows_path(self.record))
        try:
            self.boot()
        except BaseException:
            self.close()
            raise

    def boot(self):
        started = time.monotonic()
        # One persistent server before anything uses the prefix: programs
        # started together would otherwise race to start their own.
        subprocess.run(["wineserver", "-p"], env=self.env(), check=True)
        subprocess.run(["wineboot", "--init"], env=self.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        # Wine's desktop process (explorer) owns every tray icon and ends a
        # while after the last program of the prefix has ended; a program
        # that waits for the suite's end keeps it running, so that no start
        # of the program under test pays for starting it again.
        self.keeper = subprocess.Popen(self.wine(harness.TOOL, "idle"), env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "explorer.exe" in self.tree(), timeout=60, what="Wine's desktop process")
        self.boot_seconds = time.monotonic() - started
        self.install_fake_browser()

    def wine(self, *command):
        """The command line that runs a Windows program on the prefix's
        desktop: a program started elsewhere would neither show there nor
        see its windows."""
        if self.shell:
            return ["wine", "explorer", "/desktop=" + self.shell, *command]
        return ["wine", *command]

    def stop_wm(self):
        if self.wm and self.wm.poll() is None:
            self.wm.terminate()
            self.wm.wait()
        self.wm = None

    def env(self, **extra):
        env = super().env()
        env.update(getattr(self, "wine_env", {}))
        env.update(extra)
        return env

    def start(self, *args, program=None, **env):
        """Starts the program (or another copy, given as a Windows or Linux
        path) with wine; the process is the program's own, but on a shell
        desktop, where it is the explorer that started it (whose exit status
        is always 0)."""
        output = open(os.path.join(self.root, "output-%d.txt" % len(self.processes)), "wb")
        with output:
            process = subprocess.Popen(self.wine(program or self.program, *args),
                                       env=self.env(**env),
                                       stdout=output, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        process.output_path = output.name
        self.processes.append(process)
        return process

    def close(self):
        keeper = getattr(self, "keeper", None)
        if keeper and keeper.poll() is None:
            keeper.kill()
            keeper.wait()
        subprocess.run(["wineserver", "-k"], env=self.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        super().close()

    # -- Windows' view ------------------------------------------------------
    def tool(self, *args):
        result = subprocess.run(self.wine(harness.TOOL, *args), env=self.env(),
                                capture_output=True, check=True)
        return result.stdout.decode("utf-8")

    def text(self, name):
        return self.tool("fixed", name)

    def windows(self, kind=None):
        """Records of the program's windows: (kind, hwnd, pid, fields...)."""
        records = []
        for line in self.tool("windows").splitlines():
            fields = line.split("\t")
            fields[2] = int(fields[2])
            if kind is None or fields[0] == kind:
                records.append(tuple(fields))
        return records

    def main_windows(self):
        return {record[1]: record[2] for record in self.windows("main")}

    def post(self, window, message, wparam=0):
        self.tool("post", window, str(message), str(wparam))

    def reg(self, *args):
        """Wine's own reg tool: its exit status and its output."""
        result = subprocess.run(["wine", "reg", *args], env=self.env(), capture_output=True)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def reg_values(self, key):
        """Name -> (type, data) of the values under a key; None when the key
        is missing."""
        status, out = self.reg("query", key)
        if status != 0:
            return None
        values = {}
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
        return values

    def reg_exact(self, key):
        """Name -> data of a key's string and number values as they are:
        reg query prints through the console's code page, reg export does
        not."""
        path = os.path.join(self.root, "export.reg")
        status, out = self.reg("export", key, windows_path(path), "/y")
        if status != 0:
            return None
        with open(path, encoding="utf-16") as f:
            lines = f.read().splitlines()
        values = {}
        for line in lines:
            match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))',
                                 line)
            if match:
                name, text, number = match.groups()
                values[re.sub(r"\\(.)", r"\1", name)] = (
                    re.sub(r"\\(.)", r"\1", text) if text is not None else int(number, 16))
        return values

    def reg_import(self, text):
        path = os.path.join(self.root, "import.reg")
        with open(path, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n" + text)
        status, out = self.reg("import", windows_path(path))
        if status != 0:
            raise AssertionError("reg import failed: " + out)

    # -- the installer -------------------------------------------------------
    def records(self, *args):
        """e2e_win_tool's output as lists of fields."""
        return [[unescape(field) for field in line.split("\t")]
                for line in self.tool(*args).splitlines()]

    def folders(self):
        """The user's LOCALAPPDATA, Start menu Programs and APPDATA folders."""
        return dict(self.records("folders"))

    def products(self, upgrade_code):
        """What Windows Installer lists (as the Apps list does) for an upgrade
        code: one dict per installed product."""
        keys = ("code", "name", "version", "publisher", "location", "icon", "help", "about")
        return [dict(zip(keys, record)) for record in self.records("products", upgrade_code)]

    def shortcut(self, path):
        """A .lnk file as the shell reads it: target, arguments, folder,
        icon, description."""
        return dict(self.records("shortcut", path))

    def file_version(self, path):
        return self.tool("fileversion", path).strip()

    def unix_path(self, path):
        """Where a C: path of the prefix is on this machine."""
        drive, rest = path.split(":", 1)
        assert drive.upper() == "C", path
        return os.path.join(self.prefix, "drive_c", *[p for p in rest.split("\\") if p])

    def msiexec(self, *args):
        """Windows Installer's command line, to its end; its exit status
        (under Wine the low byte of Windows' own)."""
        return subprocess.run(["wine", "msiexec", *args], env=self.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=300).returncode

    def install_fake_browser(self):
        """".htm" chosen for the fake browser, as the Explorer records a
        user's choice; it writes its command line where the tests read it."""
        name = "vantorel-e2e-fakebrowser.exe"
        command = '"%s" -url "%%1"' % windows_path(BROWSER)
        quoted = '"%s"' % command.replace("\\", "\\\\").replace('"', '\\"')
        self.reg_import(
            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"
            "\\.htm]\r\n\"Application\"=\"%s\"\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\Applications\\%s\\shell\\open\\command]\r\n@=%s\r\n"
            % (name, name, quoted))

    def reset_browser(self):
        if os.path.exists(self.record):
            os.remove(self.record)

    def browser_line(self):
        """The command line the fake browser recorded, or None."""
        if not os.path.exists(self.record):
            return None
        with open(self.record, "rb") as f:
            return f.read().decode("utf-16-le")

    def visible_app_windows(self):
        """The program's X windows on screen (the docked icon, menus, boxes),
        this build's or an installed copy's."""
        out = self.x("xdotool", "search", "--onlyvisible", "--classname", "^vantorel\\.exe$")
        return [line for line in out.split() if line]

    # -- the program's life ---------------------------------------------------
    def reset(self):
        """No copy running, no settings, no autostart entry, no log: as for a
        new user."""
        self.stop_all()
        self.reg("delete", SETTINGS_KEY, "/f")
        self.reg("delete", RUN_KEY, "/v", "Vantorel", "/f")
        for name in os.listdir(self.program_dir):
            if name.endswith(".log"):
                os.remove(os.path.join(self.program_dir, name))
        self.reset_browser()

    def stop_all(self):
        """Closes every copy as a close from outside would."""
        for window in self.main_windows():
            self.post(window, WM_CLOSE)
        for process in self.processes:
            if process.poll() is None:
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        wait_for(lambda: self.icon_window() is None, timeout=15, what="the icon to leave")

    def icon_drawn(self, timeout):
        try:
            wait_for(lambda: self.icon_level() is not None, timeout=timeout, interval=0.25,
                     what="the icon's picture")
            return True
        except AssertionError:
            return False

    def start_and_wait_for_icon(self, *args, program=None):
        """Starts the program and waits for its icon in the tray, drawn."""
        for attempt in range(4):
            process = self.start(*args, program=program)
            wait_for(self.icon_geometry, timeout=60, what="the icon to dock")
            # Docked is not yet drawn, and a click before then can be lost.
            if self.icon_drawn(timeout=8):
                break
            # Should Wine still dock an icon that it never draws (see
            # __init__), a new start docks it again; a new tray does not.
            print("the docked icon stayed blank: the program is started again",
                  file=sys.stderr)
            self.stop_all()
        else:
            raise AssertionError("the docked icon stayed blank four times")
        self.dismiss_no_counters_box()
        return process, self.main_window()

    def dismiss_no_counters_box(self):
        """Waits for the one box that tells of the missing counters and
        dismisses it as a user would."""
        def box():
            return [record for record in self.windows("box")
                    if record[3] == "1" and unescape(record[5]) == NO_COUNTERS]
        found = wait_for(box, timeout=30, what="the box telling of the missing counters")
        self.post(found[0][1], WM_COMMAND, IDOK)

        def gone():
            if any(record[1] == found[0][1] for record in self.windows("box")):
                # Ended but not yet gone: the box's loop ends with its next
                # message, and its owner, the main window, stays disabled
                # (and its menu shut) until then.
                for window in self.main_windows():
                    self.post(window, WM_NULL)
                return False
            return True
        wait_for(gone, timeout=15, what="the box to close")

    def main_window(self):
        """The main window, once the program has one: the start-up sequence
        has run by the time it handles a message."""
        return wait_for(lambda: list(self.main_windows()), timeout=60,
                        what="the main window")[0]


def choose_from_menu(desktop, position, screenshot=None):
    """Picks a menu item with the keyboard, as open_menu_and_choose does.

    Wine's menu reads the keyboard only while its X window has the input
    focus, and an override-redirect menu of a program with no mapped window
    never gets it by itself (on Windows the menu owns the keyboard while it
    is open): it is given the focus, then the keys are pressed as a user
    presses them."""
    return harness.open_menu_and_choose(desktop, position, screenshot, focus_menu=True)


class WineCase(unittest.TestCase):
    """A test on the suite's desktop, from a clean state."""

    def setUp(self):
        self.desktop = shared_desktop()
        self.desktop.reset()

    def tearDown(self):
        self.desktop.reset()


def shared_desktop():
    """The suite's desktop, made by the first test that needs it; when that
    fails, every test fails with the same error rather than trying again."""
    global DESKTOP
    if isinstance(DESKTOP, BaseException):
        raise DESKTOP
    if DESKTOP is None:
        try:
            DESKTOP = WineDesktop()
        except Exception as error:
            DESKTOP = error
            raise
        print("Wine prefix ready in %.1f s" % DESKTOP.boot_seconds, file=sys.stderr)
    return DESKTOP


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--browser", required=True)
    parser.add_argument("--packages")
    parser.add_argument("--msi")
    parser.add_argument("--package-program")
    known, rest = parser.parse_known_args()
    global BROWSER, PACKAGES, MSI, PACKAGE_PROGRAM
    BROWSER = os.path.abspath(known.browser)
    PACKAGES = known.packages and os.path.abspath(known.packages)
    MSI = known.msi and os.path.abspath(known.msi)
    PACKAGE_PROGRAM = known.package_program and os.path.abspath(known.package_program)
    sys.argv = [sys.argv[0]] + rest
    argv = harness.parse_binary()
    if not harness.TOOL:
        raise SystemExit("--tool is needed")
    names = [a for a in argv[1:] if not a.startswith("-")]
    options = [a for a in argv[1:] if a.startswith("-")]
    loader = unittest.TestLoader()
    if names:
        suite = loader.loadTestsFromNames(names)
    else:
        suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    started = time.monotonic()
    try:
        result = unittest.TextTestRunner(verbosity=2 if "-q" not in options else 1).run(suite)
    finally:
        if isinstance(DESKTOP, WineDesktop):
            DESKTOP.close()
    print("Suite took %.0f s" % (time.monotonic() - started), file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    # The tests import this module by name: its globals must be theirs.
    import winharness

    winharness.main()
