#!/usr/bin/env python3
"""Makes the Windows packages of a cross build, on Linux and without a
network:

  vantorel-<version>-x64.msi  the per-user installer: packaging/vantorel.wxs
                              built by msitools' wixl
  vantorel-<version>-x64.zip  the portable copy: vantorel.exe, LICENSE.txt
                              and README.txt (packaging/README-windows.txt)

The build lists what goes in (<build>/packaging/windows-inputs.json: the
version, the home page, the program, the installer's custom actions and the
icon). scripts/package-windows.sh runs this on a release build; the tests run
it with --version and --program to make packages of other versions.

With --sign FILE.pfx, the program (before it goes into either package) and
the MSI are signed with osslsigncode; the certificate's password, if it has
one, comes from the environment variable VANTOREL_SIGN_PASSWORD.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WXS = os.path.join(TOP, "packaging", "vantorel.wxs")
# The names the WiX source gives the files; wixl finds them in the folder it
# runs in.
PROGRAM, ACTIONS, ICON = "vantorel.exe", "vantorel-msiactions.dll", "vantorel.ico"


def package_names(version):
    """The file names of the MSI and the zip of a version."""
    stem = "vantorel-%s-x64" % version
    return stem + ".msi", stem + ".zip"


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit("%s failed (%d):\n%s%s" % (command[0], result.returncode, result.stdout,
                                                   result.stderr))
    return result.stdout


def sign(path, certificate, homepage, timestamp, work):
    """Signs a program or an MSI in place (Authenticode, SHA-256)."""
    command = ["osslsigncode", "sign", "-pkcs12", certificate, "-n", "Vantorel", "-i", homepage,
               "-h", "sha256"]
    password = os.environ.get("VANTOREL_SIGN_PASSWORD")
    if password is not None:
        # From a file, not the command line, where any user could read it.
        password_file = os.path.join(work, "password")
        with open(os.open(password_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write(password)
        command += ["-readpass", password_file]
    if timestamp:
        command += ["-ts", timestamp]
    signed = path + ".signed"
    run(command + ["-in", path, "-out", signed])
    os.replace(signed, path)


def text_file(source, replacements=()):
    """A text file as Windows' Notepad expects it: CR LF line ends."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    for old, new in replacements:
        text = text.replace(old, new)
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def make_msi(stage, version, homepage, out):
    run(["wixl", "--arch", "x64", "-D", "Version=" + version, "-D", "HomePage=" + homepage,
         "-o", out, WXS], cwd=stage)
    # What wixl 0.101 leaves out of the WiX source: a file's version (it
    # hashes the program as if it had none, where Windows Installer compares
    # a program by its version record), and IncludeMaximum, without which a
    # rebuilt package of the same version would not replace the installed
    # one but sit beside it in Apps.
    # The attributes are part of the Upgrade table's key: the row is
    # written anew.
    older = [row for row in msi_rows(out, "Upgrade")
             if row["ActionProperty"] == "OLDER_VERSION_FOUND"]
    if len(older) != 1:
        raise SystemExit("the WiX source has no single OLDER_VERSION_FOUND upgrade row")
    row = older[0]
    min_inclusive, max_inclusive = 256, 512
    run(["msibuild", out,
         "-q", "UPDATE `File` SET `Version` = '%s.0', `Language` = '1033' "
               "WHERE `File` = 'VantorelExe'" % version,
         "-q", "DELETE FROM `MsiFileHash` WHERE `File_` = 'VantorelExe'",
         "-q", "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'OLDER_VERSION_FOUND'",
         "-q", "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, "
               "`ActionProperty`) VALUES ('%s', '%s', '%s', %d, 'OLDER_VERSION_FOUND')"
               % (row["UpgradeCode"], row["VersionMin"], row["VersionMax"],
                  int(row["Attributes"]) | min_inclusive | max_inclusive)])


def msi_rows(msi, table):
    """A table of an MSI as dicts by column name (msiinfo export: names,
    types, table name and keys, then the rows)."""
    lines = run(["msiinfo", "export", msi, table]).splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def make_zip(stage, version, homepage, out):
    # One time for every entry, so that the same files give the same zip.
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    date = time.gmtime(max(stamp, 315532800))[:6]  # zip dates begin in 1980
    entries = [
        ("vantorel.exe", open(os.path.join(stage, PROGRAM), "rb").read(), 0o755),
        ("LICENSE.txt", text_file(os.path.join(TOP, "LICENSE")), 0o644),
        ("README.txt", text_file(os.path.join(TOP, "packaging", "README-windows.txt"),
                                 [("@VERSION@", version), ("@HOMEPAGE@", homepage)]), 0o644),
    ]
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below means something
            info.external_attr = (0o100000 | mode) << 16
            archive.writestr(info, data)
    os.replace(partial, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--inputs", required=True,
                        help="the build's packaging/windows-inputs.json")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--version", help="in place of the build's (tests)")
    parser.add_argument("--program", help="in place of the build's vantorel.exe (tests)")
    parser.add_argument("--sign", metavar="FILE.pfx", help="sign with this certificate")
    parser.add_argument("--timestamp", metavar="URL",
                        help="with --sign: an RFC 3161 time-stamp server, so that the "
                             "signature outlives the certificate")
    parser.add_argument("--only", choices=("msi", "zip"), help="make one of the two")
    args = parser.parse_args()

    with open(args.inputs, encoding="utf-8") as f:
        inputs = json.load(f)
    version = args.version or inputs["version"]
    if not re.fullmatch(r"\d+\.\d+\.\d+", version):
        raise SystemExit("the version must be MAJOR.MINOR.PATCH, not %r" % version)
    # Windows Installer's limits for a ProductVersion.
    major, minor, build = (int(part) for part in version.split("."))
    if major > 255 or minor > 255 or build > 65535:
        raise SystemExit("%s is beyond Windows Installer's 255.255.65535" % version)
    if args.timestamp and not args.sign:
        raise SystemExit("--timestamp goes with --sign")
    needed = ["wixl", "msibuild", "msiinfo"] + (["osslsigncode"] if args.sign else [])
    missing = [tool for tool in needed if not shutil.which(tool)]
    if missing:
        raise SystemExit("missing: %s (scripts/deps.sh windows installs them)" % " ".join(missing))

    out_dir = os.path.abspath(args.out_dir)
    os.makedirs(out_dir, exist_ok=True)
    msi_name, zip_name = package_names(version)
    with tempfile.TemporaryDirectory(prefix="vantorel-package-") as stage:
        shutil.copyfile(args.program or inputs["program"], os.path.join(stage, PROGRAM))
        shutil.copyfile(inputs["actions"], os.path.join(stage, ACTIONS))
        shutil.copyfile(inputs["icon"], os.path.join(stage, ICON))
        if args.sign:
            # The installed program is the signed one; so is the DLL that
            # Windows Installer loads from the package.
            for name in (PROGRAM, ACTIONS):
                sign(os.path.join(stage, name), args.sign, inputs["homepage"], args.timestamp,
                     stage)
        made = []
        if args.only != "zip":
            msi = os.path.join(out_dir, msi_name)
            partial = msi + ".part"
            make_msi(stage, version, inputs["homepage"], partial)
            if args.sign:
                sign(partial, args.sign, inputs["homepage"], args.timestamp, stage)
            os.replace(partial, msi)
            made.append(msi)
        if args.only != "msi":
            archive = os.path.join(out_dir, zip_name)
            make_zip(stage, version, inputs["homepage"], archive)
            made.append(archive)
    for path in made:
        print(path)


if __name__ == "__main__":
    sys.exit(main())
