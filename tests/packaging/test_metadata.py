"""The desktop entry, the AppStream file, the manual page and the licence
agree with each other and with the program, and pass their validators."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ARGS = None


def read(*parts):
    with open(os.path.join(ARGS.source, *parts), encoding="utf-8") as f:
        return f.read()


def metainfo_files():
    return [n for n in os.listdir(os.path.join(ARGS.source, "resources"))
            if n.endswith(".metainfo.xml")]


class MetadataTest(unittest.TestCase):
    def setUp(self):
        files = metainfo_files()
        self.assertEqual(len(files), 1, files)
        self.name = files[0]
        self.app_id = self.name[:-len(".metainfo.xml")]
        self.metainfo = ElementTree.fromstring(read("resources", self.name))

    def test_ids_match_the_file_names_and_the_desktop_entry_exists(self):
        self.assertEqual(self.metainfo.findtext("id"), self.app_id)
        self.assertRegex(self.app_id, r"^[a-z]+\.[a-z0-9]+\.[A-Za-z0-9]+$")  # reverse DNS
        launchable = self.metainfo.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertEqual(launchable.text, self.app_id + ".desktop")
        entry = read("resources", launchable.text)
        self.assertIn("\nExec=vantorel\n", entry)
        # The program names its windows after the same entry.
        self.assertIn('setDesktopFileName(QStringLiteral("%s"))' % self.app_id,
                      read("src", "programs", "linux", "main.cpp"))
        self.assertEqual(self.metainfo.findtext("provides/binary"), "vantorel")

    def test_licence_is_mit_everywhere(self):
        licence = read("LICENSE")
        self.assertTrue(licence.startswith("MIT License\n"))
        self.assertIn("Copyright (c) 2026 The Vantorel developers", licence)
        self.assertEqual(self.metainfo.findtext("project_license"), "MIT")
        self.assertIn("License: MIT", read("packaging", "copyright"))

    def test_newest_release_is_the_programs_version(self):
        releases = self.metainfo.findall("releases/release")
        self.assertTrue(releases)
        self.assertEqual(releases[0].get("version"), ARGS.version)
        changelog = read("packaging", "changelog").splitlines()[0]
        self.assertTrue(changelog.startswith("vantorel (%s) " % ARGS.version), changelog)
        printed = subprocess.run([ARGS.binary, "--version"], capture_output=True, text=True,
                                 check=True).stdout
        # The build number: the version in six digits, MMmPPP.
        major, minor, patch = (int(part) for part in ARGS.version.split("."))
        self.assertEqual(printed, "Vantorel %d.%d (build %02d%d%03d)\n"
                         % (major, minor, major, minor, patch))
        self.assertIn('.TH VANTOREL 1 ', read("docs", "man", "vantorel.1"))
        self.assertIn('"Vantorel %s"' % ARGS.version, read("docs", "man", "vantorel.1"))

    def test_screenshot_is_stored_beside_the_metadata(self):
        image = self.metainfo.find("screenshots/screenshot/image")
        name = image.text.rsplit("/", 1)[1]
        path = os.path.join(ARGS.source, "resources", "screenshots", name)
        self.assertTrue(os.path.exists(path), path)
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                              text=True, check=True).stdout.split()
        self.assertEqual(size, [image.get("width"), image.get("height")])

    def test_manual_page_documents_every_option_of_the_help_text(self):
        help_text = subprocess.run([ARGS.binary, "--help"], capture_output=True, text=True,
                                   check=True).stdout
        options = re.findall(r"^\s+(/\w+|--[\w-]+)", help_text, re.M)
        self.assertEqual(sorted(options), ["--help", "--version", "/autorun"])
        page = read("docs", "man", "vantorel.1")
        section = page.split(".SH OPTIONS", 1)[1].split(".SH ", 1)[0]
        for option in options:
            self.assertIn(option.replace("-", "\\-"), section, option)
        for heading in ("SYNOPSIS", "OPTIONS", "FILES", "SIGNALS", '"EXIT STATUS"'):
            self.assertIn(".SH " + heading, page)

    def test_validators_accept_the_files(self):
        checks = [
            ("appstreamcli", ["validate", "--no-net",
                              os.path.join(ARGS.source, "resources", self.name)]),
            ("desktop-file-validate", [os.path.join(ARGS.source, "resources",
                                                    self.app_id + ".desktop")]),
        ]
        ran = 0
        for tool, arguments in checks:
            if not shutil.which(tool):
                continue
            result = subprocess.run([tool, *arguments], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            ran += 1
        if shutil.which("groff"):
            groff = subprocess.run(["groff", "-man", "-ww", "-z",
                                    os.path.join(ARGS.source, "docs", "man", "vantorel.1")],
                                   capture_output=True, text=True)
            self.assertEqual((groff.returncode, groff.stderr), (0, ""))
            ran += 1
        if not ran:
            self.skipTest("appstreamcli, desktop-file-validate and groff are missing")


class InstallTest(unittest.TestCase):
    """What `cmake --install` puts under a prefix, as the package holds it."""

    def test_install_puts_a_stripped_program_and_its_desktop_files_in_place(self):
        with tempfile.TemporaryDirectory() as root:
            prefix = os.path.join(root, "usr")
            subprocess.run(["cmake", "--install", ARGS.build, "--prefix", prefix],
                           capture_output=True, check=True)
            app_id = metainfo_files()[0][:-len(".metainfo.xml")]
            expected = [
                "bin/vantorel",
                "share/applications/%s.desktop" % app_id,
                "share/metainfo/%s.metainfo.xml" % app_id,
                "share/man/man1/vantorel.1.gz",
                "share/doc/vantorel/copyright",
                "share/doc/vantorel/changelog.gz",
                "share/icons/hicolor/scalable/apps/vantorel.svg",
            ] + ["share/icons/hicolor/%dx%d/apps/vantorel.png" % (s, s)
                 for s in (16, 32, 48, 128, 256)]
            installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                               for folder, _, names in os.walk(prefix) for name in names)
            self.assertEqual(installed, sorted(expected))
            sections = subprocess.run(["readelf", "-S", "-W", os.path.join(prefix, "bin", "vantorel")],
                                      capture_output=True, text=True, check=True).stdout
            self.assertNotIn(".symtab", sections)
            self.assertNotIn(".debug_info", sections)
            # The manual page reads back as the source it came from.
            unpacked = subprocess.run(["gzip", "-dc", os.path.join(prefix, expected[3])],
                                      capture_output=True, text=True, check=True).stdout
            self.assertEqual(unpacked, read("docs", "man", "vantorel.1"))
            if shutil.which("appstreamcli"):
                result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", root],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--build", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
