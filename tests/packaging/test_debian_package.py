"""What apt installs with the Debian package on each kind of desktop: the
real package, made by CPack from this build (or given with --deb), and apt's
own resolver, simulating the install in a world of its own: an archive of
stand-ins for the desktops' packages and a dpkg status that says which of
them are installed. Only names and the relations between them matter to the
resolver, so the stand-ins carry nothing else."""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Stand-ins for the packages the dependencies name, with the one relation of
# theirs that matters here: the extension needs GNOME Shell.
STAND_INS = {"gnome-shell-extension-appindicator": "gnome-shell", "openbox": ""}

# desktop, what it has installed, what apt adds beside the program
DESKTOPS = [
    ("GNOME", ["gnome-shell"], ["gnome-shell-extension-appindicator"]),
    ("GNOME with the extension", ["gnome-shell", "gnome-shell-extension-appindicator"], []),
    ("KDE Plasma", ["plasma-workspace"], []),
    ("Xfce", ["xfce4-panel"], []),
    ("LXQt", ["lxqt-panel"], []),
    ("MATE", ["mate-panel"], []),
    ("Cinnamon", ["cinnamon"], []),
    ("LXDE", ["lxpanel"], []),
    ("sway", ["sway"], []),
    ("i3, whose bar has a tray", ["i3-wm"], []),
    ("IceWM", ["icewm"], []),
    ("a bare window manager", ["openbox"], ["trayer"]),
    ("a bare window manager with trayer", ["openbox", "trayer"], []),
]


def relation_names(field):
    """Every package a relation field names."""
    return {re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", alternative).group(1)
            for group in field.split(",") if group.strip()
            for alternative in group.split("|")}


def stanza(name, depends="", installed=False):
    lines = ["Package: " + name, "Version: 9999", "Architecture: all",
             "Maintainer: Stand-in <stand-in@example.org>", "Description: stand-in"]
    if depends:
        lines.append("Depends: " + depends)
    if installed:
        lines.append("Status: install ok installed")
    else:
        lines += ["Filename: pool/%s.deb" % name, "Size: 1"]
    return "\n".join(lines) + "\n\n"


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="vantorel-deb-")
        if ARGS.deb:
            cls.deb = ARGS.deb
        else:
            out = os.path.join(cls.root, "out")
            subprocess.run(["cpack", "-G", "DEB", "-B", os.path.join(cls.root, "cpack"),
                            "-D", "CPACK_OUTPUT_FILE_PREFIX=" + out], cwd=ARGS.build, check=True,
                           capture_output=True)
            [cls.deb] = glob.glob(os.path.join(out, "vantorel_*.deb"))
        cls.fields = {}
        for name in ("Architecture", "Depends", "Recommends", "Suggests"):
            value = subprocess.run(["dpkg-deb", "--field", cls.deb, name], check=True,
                                   capture_output=True, text=True).stdout.strip()
            cls.fields[name] = value

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_brings_the_x11_and_wayland_platform_plugins(self):
        depends = relation_names(self.fields["Depends"])
        self.assertLessEqual({"qt6-qpa-plugins", "qt6-wayland"}, depends, self.fields["Depends"])

    def test_apt_installs_the_tray_each_desktop_lacks_and_nothing_else(self):
        # What the program's Depends need counts as installed everywhere.
        base = relation_names(self.fields["Depends"])
        named = relation_names(self.fields["Recommends"]) | relation_names(self.fields["Suggests"])
        for desktop, installed, added in DESKTOPS:
            with self.subTest(desktop=desktop):
                got = self.simulate(named | set(STAND_INS), base | set(installed))
                self.assertEqual(got, sorted(["vantorel", *added]),
                                 "Recommends: " + self.fields["Recommends"])

    def simulate(self, available, installed):
        """The packages apt would install with ours (Recommends on, as apt's
        default is), given the stand-ins available and those installed."""
        world = tempfile.mkdtemp(dir=self.root)
        for folder in ("etc/apt/apt.conf.d", "etc/apt/preferences.d", "etc/apt/sources.list.d",
                       "var/lib/apt/lists/partial", "var/cache/apt/archives/partial",
                       "var/lib/dpkg", "archive"):
            os.makedirs(os.path.join(world, folder))
        with open(os.path.join(world, "archive", "Packages"), "w") as f:
            for name in sorted(available - installed):
                f.write(stanza(name, STAND_INS.get(name, "")))
        with open(os.path.join(world, "etc/apt/sources.list"), "w") as f:
            f.write("deb [trusted=yes] file:%s ./\n" % os.path.join(world, "archive"))
        status = os.path.join(world, "var/lib/dpkg/status")
        with open(status, "w") as f:
            for name in sorted(installed):
                f.write(stanza(name, STAND_INS.get(name, ""), installed=True))
        architecture = self.fields["Architecture"]
        options = []
        for option in ("Dir=" + world, "Dir::State::status=" + status, "Debug::NoLocking=1",
                       "APT::Install-Recommends=1", "APT::Install-Suggests=0",
                       "APT::Architecture=" + architecture, "APT::Architectures=" + architecture):
            options += ["-o", option]
        subprocess.run(["apt-get", *options, "update"], check=True, capture_output=True)
        result = subprocess.run(["apt-get", *options, "--simulate", "install",
                                 os.path.abspath(self.deb)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return sorted(line.split()[1] for line in result.stdout.splitlines()
                      if line.startswith("Inst "))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", help="a configured build folder, for CPack to package")
    parser.add_argument("--deb", help="the package to check instead")
    ARGS, rest = parser.parse_known_args()
    if not ARGS.build and not ARGS.deb:
        parser.error("give --build or --deb")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
