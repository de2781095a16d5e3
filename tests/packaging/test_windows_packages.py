"""The Windows packages as files, read back with msitools and Python's zip
reader, no Wine: the MSI's summary, properties and tables say what the
installer is meant to do (per user, nothing outside the profile, a major
upgrade, the program's version), the zip holds what the READMEs say, and a
signed build verifies with osslsigncode.

Run as: python3 test_windows_packages.py --inputs BUILD/packaging/windows-inputs.json
[--msi FILE --zip FILE] (the two packages to check, made elsewhere; without
them the test makes its own from the build with scripts/windows-packages.py)."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGER = os.path.join(TOP, "scripts", "windows-packages.py")
# Every version's packages carry it; a new one would split the upgrades.
UPGRADE_CODE = "{71C4D56A-5CF6-4AD0-B0D3-53932EB468F0}"
ARGS = None
INPUTS = None
WORK = None


def run(*command, **kwargs):
    return subprocess.run(list(command), capture_output=True, text=True, **kwargs)


def package(*args, out=None):
    """Runs the packager on the build; the files it wrote."""
    result = run("python3", PACKAGER, "--inputs", ARGS.inputs, "--out-dir", out or WORK, *args)
    if result.returncode != 0:
        raise AssertionError("the packager failed: " + result.stderr)
    return result.stdout.split()


def table(msi, name):
    """An MSI table as dicts by column name (msiinfo export: names, types,
    table name and keys, then the rows)."""
    # Run elsewhere: a table of files (Icon, Binary) is also written out,
    # into a folder named after it.
    lines = run("msiinfo", "export", msi, name, check=True, cwd=WORK).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def summary(msi):
    out = run("msiinfo", "suminfo", msi, check=True).stdout
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def zip_list_in(text, heading):
    """The file names listed after a heading, one a line, each followed by
    two spaces or more and what it is (blank lines and a code fence before
    the list are passed over)."""
    names = []
    for line in text.split(heading, 1)[1].splitlines()[1:]:
        if not line.strip() or line.strip().startswith("```"):
            if names:
                break
            continue
        match = re.match(r"^\s*(\S+\.\w+) {2,}\S", line)
        if not match:
            break
        names.append(match.group(1))
    return sorted(names)


class WindowsPackagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.inputs = INPUTS
        if ARGS.msi:
            cls.msi, cls.zip = os.path.abspath(ARGS.msi), os.path.abspath(ARGS.zip)
        else:
            cls.msi, cls.zip = package()
        cls.version = cls.inputs["version"]
        cls.properties = {row["Property"]: row["Value"] for row in table(cls.msi, "Property")}

    def test_files_are_named_after_the_version(self):
        self.assertEqual(os.path.basename(self.msi), "vantorel-%s-x64.msi" % self.version)
        self.assertEqual(os.path.basename(self.zip), "vantorel-%s-x64.zip" % self.version)
        self.assertEqual(self.properties["ProductVersion"], self.version)

    def test_summary_says_a_per_user_64_bit_package_that_asks_for_no_elevation(self):
        info = summary(self.msi)
        self.assertEqual(info["Subject"], "Vantorel")
        self.assertEqual(info["Author"], "Tolvane")
        self.assertEqual(info["Template"], "x64;1033")
        self.assertEqual(info["Version"].split()[0], "500")
        self.assertIn("Vantorel %s for the current user" % self.version, info["Comments"])
        # Word count: 2 = compressed, 8 = no elevation (a per-user package).
        self.assertEqual(int(info["Source"].split()[0]), 2 | 8)

    def test_properties_name_the_product_and_its_apps_entry(self):
        homepage = self.inputs["homepage"]
        expected = {"ProductName": "Vantorel", "Manufacturer": "Tolvane",
                    "ProductVersion": self.version, "UpgradeCode": UPGRADE_CODE,
                    "ARPHELPLINK": homepage, "ARPURLINFOABOUT": homepage, "ARPNOMODIFY": "1"}
        self.assertEqual({name: self.properties.get(name) for name in expected}, expected)
        # Empty ALLUSERS is a per-user installation; nothing makes it 1 or 2.
        for name in ("ALLUSERS", "MSIINSTALLPERUSER"):
            self.assertNotIn(name, self.properties)
        icons = [row["Name"] for row in table(self.msi, "Icon")]
        self.assertEqual(icons, [self.properties["ARPPRODUCTICON"]])
        self.assertRegex(self.properties["ProductCode"], r"^\{[0-9A-F-]{36}\}$")

    def test_everything_goes_into_the_users_profile(self):
        directories = {row["Directory"]: row for row in table(self.msi, "Directory")}

        def root(directory):
            parent = directories[directory]["Directory_Parent"]
            return directory if parent == "TARGETDIR" else root(parent)

        def path(directory):
            row = directories[directory]
            if row["Directory_Parent"] == "TARGETDIR":
                return [directory]
            return path(row["Directory_Parent"]) + [row["DefaultDir"].split("|")[-1]]

        files = table(self.msi, "File")
        self.assertEqual([(f["File"], f["FileName"]) for f in files],
                         [("VantorelExe", "vantorel.exe")])
        components = {row["Component"]: row for row in table(self.msi, "Component")}
        program = components[files[0]["Component_"]]
        self.assertEqual(path(program["Directory_"]),
                         ["LocalAppDataFolder", "Programs", "Vantorel"])
        self.assertEqual(program["KeyPath"], "VantorelExe")
        self.assertTrue(int(program["Attributes"]) & 256, "a 64-bit component")
        # The program's own version, as Windows Installer compares versions.
        self.assertEqual((files[0]["Version"], files[0]["Language"]), (self.version + ".0", "1033"))
        self.assertEqual(table(self.msi, "MsiFileHash"), [])
        shortcuts = table(self.msi, "Shortcut")
        self.assertEqual([(s["Directory_"], s["Name"], s["Target"], s["WkDir"], s["Icon_"])
                          for s in shortcuts],
                         [("ProgramMenuFolder", "Vantorel", "[#VantorelExe]", "INSTALLDIR",
                           self.properties["ARPPRODUCTICON"])])
        used = {program["Directory_"]} | {s["Directory_"] for s in shortcuts}
        self.assertEqual({root(d) for d in used}, {"LocalAppDataFolder", "ProgramMenuFolder"})
        # No registry value, service or environment change of its own: the
        # program writes its settings itself.
        tables = run("msiinfo", "tables", self.msi, check=True).stdout.split()
        for name in ("Registry", "ServiceInstall", "Environment", "IniFile"):
            if name in tables:
                self.assertEqual(table(self.msi, name), [], name)

    def test_a_newer_version_replaces_an_older_and_an_older_is_refused(self):
        rows = sorted((r["VersionMin"], r["VersionMax"], int(r["Attributes"]), r["ActionProperty"])
                      for r in table(self.msi, "Upgrade") if r["UpgradeCode"] == UPGRADE_CODE)
        only_detect, min_inclusive, max_inclusive = 2, 256, 512
        self.assertEqual(rows, [("0.0.0", self.version, min_inclusive | max_inclusive,
                                 "OLDER_VERSION_FOUND"),
                                (self.version, "", only_detect, "NEWER_VERSION_FOUND")])
        conditions = table(self.msi, "LaunchCondition")
        self.assertEqual([c["Condition"] for c in conditions],
                         ["Installed OR NOT NEWER_VERSION_FOUND"])
        self.assertIn("A newer version of Vantorel is already installed",
                      conditions[0]["Description"])
        sequence = {row["Action"]: (int(row["Sequence"]), row["Condition"])
                    for row in table(self.msi, "InstallExecuteSequence")}
        order = ["CostFinalize", "SetProgramPath", "RememberLoginEntry", "CloseRunningCopies",
                 "InstallValidate", "RemoveExistingProducts", "InstallInitialize",
                 "InstallFinalize", "RemoveLoginEntry", "RestoreLoginEntry"]
        numbers = [sequence[action][0] for action in order]
        self.assertEqual(numbers, sorted(numbers), "the order " + " ".join(order))
        self.assertEqual(sequence["RemoveLoginEntry"][1],
                         'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE')
        actions = {row["Action"]: row for row in table(self.msi, "CustomAction")}
        for name in ("CloseRunningCopies", "RemoveLoginEntry", "RememberLoginEntry",
                     "RestoreLoginEntry"):
            # 1 = a DLL from the Binary table, 64 = its result ignored.
            self.assertEqual((actions[name]["Type"], actions[name]["Target"]), ("65", name))
        self.assertEqual(actions["SetProgramPath"]["Target"], "[INSTALLDIR]vantorel.exe")

    def test_zip_holds_exactly_what_the_readmes_say(self):
        with zipfile.ZipFile(self.zip) as archive:
            names = sorted(archive.namelist())
            readme = archive.read("README.txt")
            licence = archive.read("LICENSE.txt")
            program = archive.read("vantorel.exe")
            self.assertIsNone(archive.testzip())
        text = readme.decode("utf-8")
        self.assertEqual(zip_list_in(text, "This zip holds:"), names)
        with open(os.path.join(TOP, "README.md"), encoding="utf-8") as f:
            section = f.read().split("## Install on Windows", 1)[1].split("\n## ", 1)[0]
        self.assertEqual(zip_list_in(section, "The zip holds:"), names)
        # Text files as Notepad wants them.
        for data in (readme, licence):
            self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
        with open(os.path.join(TOP, "LICENSE"), "rb") as f:
            self.assertEqual(licence, f.read().replace(b"\n", b"\r\n"))
        self.assertIn("Vantorel %s for Windows" % self.version, text)
        self.assertNotIn("@", text.replace("vantorel-%s-x64.msi" % self.version, ""))
        self.assertEqual(program[:2], b"MZ")
        if not ARGS.msi:
            with open(self.inputs["program"], "rb") as f:
                self.assertTrue(program == f.read(), "the zip holds the built program")

    def test_a_version_given_names_and_numbers_the_package(self):
        out = os.path.join(WORK, "other")
        (msi,) = package("--version", "3.10.400", "--only", "msi", out=out)
        self.assertEqual(os.path.basename(msi), "vantorel-3.10.400-x64.msi")
        properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
        self.assertEqual(properties["ProductVersion"], "3.10.400")
        self.assertEqual(table(msi, "File")[0]["Version"], "3.10.400.0")
        for wrong in ("3.10", "3.10.400.1", "256.0.0", "1.0.65536"):
            result = run("python3", PACKAGER, "--inputs", ARGS.inputs, "--out-dir", out,
                         "--version", wrong)
            self.assertNotEqual(result.returncode, 0, wrong)
        self.assertEqual(os.listdir(out), [os.path.basename(msi)])


class SigningTest(unittest.TestCase):
    """--sign with a throwaway certificate made here, checked as Windows
    checks a download: against the certificate that issued it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantorel-sign-", dir=WORK)
        key, cert = os.path.join(self.dir, "key.pem"), os.path.join(self.dir, "cert.pem")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
            cert, "-days", "2", "-subj", "/CN=Vantorel test signer", "-addext",
            "extendedKeyUsage=codeSigning", check=True)
        self.pfx = os.path.join(self.dir, "signer.pfx")
        run("openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", self.pfx,
            "-passout", "pass:throwaway", check=True)
        self.cert = cert

    def verify(self, path):
        return run("osslsigncode", "verify", "-CAfile", self.cert, "-in", path)

    def test_signed_program_and_msi_verify_and_unsigned_ones_do_not(self):
        env = dict(os.environ, VANTOREL_SIGN_PASSWORD="throwaway")
        out = os.path.join(self.dir, "signed")
        result = run("python3", PACKAGER, "--inputs", ARGS.inputs, "--out-dir", out, "--sign",
                     self.pfx, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        msi, archive = result.stdout.split()
        program = os.path.join(self.dir, "vantorel.exe")
        with zipfile.ZipFile(archive) as z, open(program, "wb") as f:
            f.write(z.read("vantorel.exe"))
        for path in (msi, program):
            checked = self.verify(path)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
            self.assertIn("Vantorel test signer", checked.stdout)
        # The signed MSI still installs the signed program, with the same tables.
        self.assertEqual(table(msi, "File")[0]["Version"], INPUTS["version"] + ".0")
        unsigned = self.verify(INPUTS["program"])
        self.assertNotEqual(unsigned.returncode, 0, "an unsigned program does not verify")

    def test_a_wrong_password_makes_no_package(self):
        env = dict(os.environ, VANTOREL_SIGN_PASSWORD="not it")
        out = os.path.join(self.dir, "wrong")
        result = run("python3", PACKAGER, "--inputs", ARGS.inputs, "--out-dir", out, "--sign",
                     self.pfx, env=env)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(os.listdir(out) if os.path.isdir(out) else [], [])


def main():
    global ARGS, INPUTS, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--msi")
    parser.add_argument("--zip")
    ARGS, rest = parser.parse_known_args()
    if bool(ARGS.msi) != bool(ARGS.zip):
        parser.error("--msi and --zip go together")
    ARGS.inputs = os.path.abspath(ARGS.inputs)
    with open(ARGS.inputs, encoding="utf-8") as f:
        INPUTS = json.load(f)
    WORK = tempfile.mkdtemp(prefix="vantorel-packages-")
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
