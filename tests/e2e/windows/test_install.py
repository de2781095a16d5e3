"""The Windows installer under Wine, as a user meets it: the per-user MSI
puts the program where it says, with its Start menu shortcut and its Apps
entry; the installed program starts and docks its icon; removal ends a
running copy, takes the program's own Run value and leaves the settings; an
upgrade keeps one entry and the settings; an older version is refused.

The packages are made from the build with scripts/windows-packages.py
(winharness.py --packages); without that the tests are skipped."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import winharness
from harness import wait_for
from winharness import (IDOK, RUN_KEY, SETTINGS_KEY, WM_COMMAND, WineCase, choose_from_menu,
                        windows_path)

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
PACKAGER = os.path.join(TOP, "scripts", "windows-packages.py")
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
BUSY_ALERT, SAVE_LOG, START_AT_LOGIN = 2, 3, 4
# What Windows Installer's command line returns when a launch condition
# (here: a newer version is installed) stops an installation.
ERROR_INSTALL_FAILURE = 1603

WORK = None
PACKAGES = {}


def msi_table(path, table):
    """A table of an MSI as rows of fields (msitools' msiinfo)."""
    out = subprocess.run(["msiinfo", "export", path, table], capture_output=True, text=True,
                         check=True).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


class Package:
    """An MSI and what it says of itself."""

    def __init__(self, path, program=None):
        self.path = path
        # The program file that went in, where known, to compare with.
        self.program = program
        properties = dict(row[:2] for row in msi_table(path, "Property"))
        self.version = properties["ProductVersion"]
        self.code = properties["ProductCode"]
        self.upgrade_code = properties["UpgradeCode"]
        self.homepage = properties["ARPHELPLINK"]
        self.directories = {row[0]: (row[1], row[2]) for row in msi_table(path, "Directory")}
        self.file_name = msi_table(path, "File")[0][2]
        self.shortcut_name = msi_table(path, "Shortcut")[0][2]

    def folder_path(self, directory, folders):
        """A folder of the Directory table as a path on this machine, from the
        two system folders the package uses."""
        system = {"LocalAppDataFolder": folders["localappdata"],
                  "ProgramMenuFolder": folders["programs"]}
        if directory in system:
            return system[directory]
        parent, name = self.directories[directory]
        return self.folder_path(parent, folders) + "\\" + name.split("|")[-1]


def lower_version(version):
    major, minor, patch = (int(part) for part in version.split("."))
    if patch:
        return "%d.%d.%d" % (major, minor, patch - 1)
    if minor:
        return "%d.%d.0" % (major, minor - 1)
    return "%d.0.0" % (major - 1)


def make_package(name, *args):
    """An MSI of the build in a folder of its own (packages of one version
    have one file name)."""
    command = ["python3", PACKAGER, "--inputs", winharness.PACKAGES, "--out-dir",
               os.path.join(WORK, name), "--only", "msi", *args]
    if winharness.PACKAGE_PROGRAM:
        command += ["--program", winharness.PACKAGE_PROGRAM]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return out.split()[-1]


def setUpModule():
    global WORK
    if not winharness.PACKAGES:
        raise unittest.SkipTest("no package inputs (winharness.py --packages)")
    with open(winharness.PACKAGES, encoding="utf-8") as f:
        inputs = json.load(f)
    WORK = tempfile.mkdtemp(prefix="vantorel-msi-")
    program = winharness.PACKAGE_PROGRAM or inputs["program"]
    if winharness.MSI:
        current = Package(winharness.MSI)
    else:
        current = Package(make_package("current"), program)
    PACKAGES["current"] = current
    PACKAGES["older"] = Package(
        make_package("older", "--version", lower_version(current.version)), program)
    # The same version again, built anew: another ProductCode.
    PACKAGES["rebuilt"] = Package(make_package("rebuilt", "--version", current.version), program)
    PACKAGES["icon"] = inputs["icon"]


def tearDownModule():
    if WORK:
        shutil.rmtree(WORK, ignore_errors=True)


class InstallTest(WineCase):
    def setUp(self):
        super().setUp()
        self.current = PACKAGES["current"]
        self.older = PACKAGES["older"]
        self.rebuilt = PACKAGES["rebuilt"]
        folders = self.desktop.folders()
        install_dir = self.current.folder_path("INSTALLDIR", folders)
        self.program = install_dir + "\\" + self.current.file_name
        self.install_dir = install_dir + "\\"
        self.link = (self.current.folder_path("ProgramMenuFolder", folders) + "\\"
                     + self.current.shortcut_name + ".lnk")
        self.remove_everything()

    def tearDown(self):
        self.desktop.stop_all()
        self.remove_everything()
        super().tearDown()

    def remove_everything(self):
        """Removes whatever a test installed, as Apps would, and what the
        user's program left in its folder."""
        for product in self.desktop.products(self.current.upgrade_code):
            self.assertEqual(self.desktop.msiexec("/x", product["code"], "/qn"), 0)
        shutil.rmtree(self.desktop.unix_path(self.install_dir), ignore_errors=True)

    def install(self, package):
        self.assertEqual(self.desktop.msiexec("/i", windows_path(package.path), "/qn"), 0,
                         "installing " + package.version)

    def apps_entry(self, package):
        return self.desktop.reg_values(UNINSTALL_KEY + package.code)

    def start_installed(self):
        process, _ = self.desktop.start_and_wait_for_icon(program=self.program)
        return process

    def choose(self, item):
        choose_from_menu(self.desktop, item)

    def run_value(self):
        return (self.desktop.reg_values(RUN_KEY) or {}).get("Vantorel")

    def assert_removed(self, kept=()):
        """No program file, shortcut, Apps entry or installed product; the
        program's folder gone, or holding only the files kept."""
        self.assertFalse(os.path.exists(self.desktop.unix_path(self.program)))
        folder = self.desktop.unix_path(self.install_dir)
        self.assertEqual(sorted(os.listdir(folder)) if os.path.exists(folder) else [],
                         sorted(kept))
        self.assertFalse(os.path.exists(self.desktop.unix_path(self.link)))
        self.assertEqual(self.desktop.products(self.current.upgrade_code), [])
        for package in (self.current, self.older, self.rebuilt):
            self.assertIsNone(self.apps_entry(package))

    def test_install_puts_program_shortcut_and_apps_entry_in_place_and_the_program_runs(self):
        package = self.current
        self.install(package)

        path = self.desktop.unix_path(self.program)
        self.assertTrue(os.path.isfile(path), self.program)
        if package.program:
            with open(path, "rb") as installed, open(package.program, "rb") as built:
                self.assertTrue(installed.read() == built.read(),
                                "the installed program is the built one")
        self.assertEqual(self.desktop.file_version(self.program), package.version + ".0")

        with open(PACKAGES["icon"], "rb") as f:
            icon = f.read()

        def same_icon(location):
            with open(self.desktop.unix_path(location), "rb") as f:
                return f.read() == icon

        link = self.desktop.shortcut(self.link)
        self.assertEqual(link["target"], self.program)
        self.assertEqual(link["arguments"], "")
        self.assertEqual(link["folder"].rstrip("\\"), self.install_dir.rstrip("\\"))
        icon_file, index = link["icon"].rsplit(",", 1)
        self.assertEqual(index, "0")
        self.assertTrue(same_icon(icon_file), "the shortcut shows the program's icon")

        products = self.desktop.products(package.upgrade_code)
        self.assertEqual(len(products), 1, products)
        product = products[0]
        self.assertEqual((product["code"], product["name"], product["version"],
                          product["publisher"], product["location"], product["help"],
                          product["about"]),
                         (package.code, "Vantorel", package.version, "Tolvane", self.install_dir,
                          package.homepage, package.homepage))
        self.assertTrue(same_icon(product["icon"]), "the Apps entry shows the program's icon")
        entry = self.apps_entry(package)
        self.assertIsNotNone(entry, "the Apps entry " + package.code)
        expected = {"DisplayName": ("REG_SZ", "Vantorel"),
                    "DisplayVersion": ("REG_SZ", package.version),
                    "Publisher": ("REG_SZ", "Tolvane"),
                    "HelpLink": ("REG_SZ", package.homepage),
                    "URLInfoAbout": ("REG_SZ", package.homepage),
                    "InstallLocation": ("REG_SZ", self.install_dir),
                    "NoModify": ("REG_DWORD", "0x1"),
                    "UninstallString": ("REG_EXPAND_SZ", "MsiExec.exe /X" + package.code)}
        self.assertEqual({name: entry.get(name) for name in expected}, expected)

        self.start_installed()
        self.assertIn(self.desktop.icon_level(), range(17), "a gauge picture")
        # Nothing more for the user to dismiss a few ticks after the box about
        # the missing counters (start_installed dismissed it): the gauge
        # reads the kernel's times instead of failing on every tick.
        time.sleep(2)
        boxes = [box[4:] for box in self.desktop.windows("box") if box[3] == "1"]
        self.assertEqual(boxes, [], "message boxes of the installed program")

    def test_removal_ends_the_program_and_takes_its_run_value_but_keeps_the_settings(self):
        self.install(self.current)
        process = self.start_installed()
        self.choose(START_AT_LOGIN)
        # The event log, beside the program by default, is the user's too.
        self.choose(SAVE_LOG)
        command = '"%s" /autorun' % self.program
        wait_for(lambda: self.run_value() == ("REG_SZ", command)
                 and (self.desktop.reg_values(SETTINGS_KEY) or {}).get("SaveLog")
                 == ("REG_DWORD", "0x1"),
                 timeout=10, what="the Run value " + command + " and the log on")
        settings = self.desktop.reg_values(SETTINGS_KEY)

        self.assertEqual(self.desktop.msiexec("/x", windows_path(self.current.path), "/qn"), 0)
        # Asked to close as from outside, before its file went: a clean end,
        # logged as such.
        self.assertEqual(process.wait(timeout=30), 0)
        wait_for(lambda: self.desktop.icon_window() is None, timeout=15, what="the icon to leave")
        log = os.path.join(self.desktop.unix_path(self.install_dir), "Vantorel.log")
        with open(log, "rb") as f:
            self.assertTrue(f.read().endswith(b"  Closed\r\n"), "the last event is the close")
        self.assert_removed(kept=["Vantorel.log"])
        self.assertIsNone(self.run_value())
        self.assertEqual(self.desktop.reg_values(SETTINGS_KEY), settings)

    def test_removal_from_apps_leaves_a_copy_from_elsewhere_and_its_run_value(self):
        self.install(self.current)
        # A portable copy (the test build, from a folder of its own) runs
        # and starts with Windows.
        portable, _ = self.desktop.start_and_wait_for_icon()
        self.choose(START_AT_LOGIN)
        command = '"%s" /autorun' % windows_path(self.desktop.program)
        wait_for(lambda: self.run_value() == ("REG_SZ", command), timeout=10,
                 what="the Run value " + command)

        # Apps runs the entry's command; /qn for no questions.
        _, uninstall = self.apps_entry(self.current)["UninstallString"]
        self.assertRegex(uninstall, r"^MsiExec\.exe /X\{[0-9A-F-]{36}\}$")
        self.assertEqual(self.desktop.msiexec(*uninstall.split()[1:], "/qn"), 0)
        self.assert_removed()
        self.assertIsNone(portable.poll(), "the portable copy still runs")
        self.assertEqual(self.desktop.icon_count(), 1)
        self.assertEqual(self.run_value(), ("REG_SZ", command))

    def test_upgrade_from_a_lower_version_keeps_one_entry_the_settings_and_the_run_value(self):
        self.install(self.older)
        self.assertEqual([p["version"] for p in self.desktop.products(self.older.upgrade_code)],
                         [self.older.version])
        process = self.start_installed()
        self.choose(BUSY_ALERT)
        self.choose(START_AT_LOGIN)
        command = '"%s" /autorun' % self.program
        wait_for(lambda: self.run_value() == ("REG_SZ", command)
                 and (self.desktop.reg_values(SETTINGS_KEY) or {}).get("BusyAlert")
                 == ("REG_DWORD", "0x0"),
                 timeout=10, what="the busy alert off and the Run value")
        settings = self.desktop.reg_values(SETTINGS_KEY)

        # While it runs, as an update usually finds it.
        self.install(self.current)
        self.assertEqual(process.wait(timeout=30), 0)
        products = self.desktop.products(self.current.upgrade_code)
        self.assertEqual([(p["code"], p["version"]) for p in products],
                         [(self.current.code, self.current.version)])
        self.assertIsNone(self.apps_entry(self.older))
        self.assertIsNotNone(self.apps_entry(self.current))
        self.assertEqual(self.desktop.file_version(self.program), self.current.version + ".0")
        self.assertEqual(self.run_value(), ("REG_SZ", command))
        self.assertEqual(self.desktop.reg_values(SETTINGS_KEY), settings)
        # The newer program starts with them.
        self.start_installed()
        self.assertEqual(self.desktop.reg_values(SETTINGS_KEY), settings)

    def test_a_rebuilt_package_of_the_same_version_replaces_the_installed_one(self):
        self.install(self.current)
        self.assertNotEqual(self.rebuilt.code, self.current.code)
        self.install(self.rebuilt)
        products = self.desktop.products(self.current.upgrade_code)
        self.assertEqual([p["code"] for p in products], [self.rebuilt.code])
        self.assertIsNone(self.apps_entry(self.current))
        self.assertTrue(os.path.isfile(self.desktop.unix_path(self.program)))
        self.assertTrue(os.path.isfile(self.desktop.unix_path(self.link)))

    def test_an_older_version_is_refused_with_a_message_over_a_newer_one(self):
        self.install(self.current)
        # As a double-click opens it: with Windows Installer's own interface.
        refused = subprocess.Popen(["wine", "msiexec", "/i", windows_path(self.older.path)],
                                   env=self.desktop.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            boxes = wait_for(lambda: [box for box in self.desktop.windows("box") if box[3] == "1"],
                             timeout=60, what="the installer's message")
            self.assertEqual([box[5] for box in boxes],
                             ["A newer version of Vantorel is already installed. To install "
                              "version %s, remove the newer one first (Settings, Apps, "
                              "Installed apps)." % self.older.version])
            self.desktop.post(boxes[0][1], WM_COMMAND, IDOK)
            status = refused.wait(timeout=60)
        finally:
            if refused.poll() is None:
                refused.kill()
                refused.wait()
        # Wine's exit status is the low byte of Windows' 1603.
        self.assertEqual(status, ERROR_INSTALL_FAILURE & 0xFF)
        products = self.desktop.products(self.current.upgrade_code)
        self.assertEqual([p["version"] for p in products], [self.current.version])
        self.assertTrue(os.path.isfile(self.desktop.unix_path(self.program)))


if __name__ == "__main__":
    raise SystemExit("run through winharness.py")
