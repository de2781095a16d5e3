#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own on the ladder.

From the bottom: support/ -> platform/base/ (and each system's base/) ->
launch/ -> platform/ -> platform/posix/ or platform/win32/ -> the core
(cpuload/, about/, then app/) -> gui/ -> gui/qt/ or gui/win32/ -> programs/.
Each folder may include its own and those listed for it below; the two
systems' folders never include each other, and nothing in src/ includes
bench/ or tests/.

Usage: check-layers.py [SOURCE_DIR]   (default: src/ beside this script)
"""
import pathlib
import re
import sys

BASE = {"support", "platform/base"}
LAUNCH = BASE | {"launch"}
PLATFORM = LAUNCH | {"platform"}
CORE = PLATFORM | {"cpuload", "about"}
GUI = CORE | {"app", "gui"}

# Folder (longest match wins) -> folders its files may include.
ALLOWED = {
    "support": {"support"},
    "platform/base": BASE,
    "platform/posix/base": BASE | {"platform/posix/base"},
    "platform/win32/base": BASE | {"platform/win32/base"},
    "launch": LAUNCH,
    "platform": PLATFORM,
    "platform/posix/regfile": PLATFORM | {"platform/posix/regfile"},
    "platform/posix": PLATFORM | {"platform/posix", "platform/posix/base", "platform/posix/regfile"},
    "platform/win32": PLATFORM | {"platform/win32", "platform/win32/base"},
    "cpuload": PLATFORM | {"cpuload"},
    "about": PLATFORM | {"about"},
    "app": CORE | {"app"},
    "gui": GUI,
    "gui/qt": GUI | {"gui/qt"},
    "gui/win32": GUI | {"gui/win32"},
    # Each program's wiring: the one place that sees everything below.
    "programs": GUI | {"programs", "gui/qt", "gui/win32", "platform/posix", "platform/win32"},
}

# Made by the build (cmake/version.cmake), for any file that shows the version.
GENERATED = {"vantorel_version.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(relative: str, known) -> str:
    """The longest known folder that holds relative (a path in src/)."""
    parts = relative.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in known:
            return candidate
        parts.pop()
    return ""


def main() -> int:
    here = pathlib.Path(__file__).resolve().parent
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / "src"
    folders = {str(p.relative_to(src)) for p in src.rglob("*") if p.is_dir()}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = str(path.relative_to(src))
        own = folder_of(relative, ALLOWED)
        if not own:
            faults.append(f"{relative}: its folder has no place on the ladder")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if "/" not in target:
                # A file beside it is its own folder's; anything else comes
                # from an include path of some other part of the tree.
                if not (path.parent / target).is_file() and target not in GENERATED:
                    faults.append(f"{relative}: includes {target} from outside src/")
                continue
            to = folder_of(target, folders | {"bench", "tests"})
            if to in ("bench", "tests") or not to:
                faults.append(f"{relative}: includes {target}, which is not part of the program")
            elif folder_of(target, ALLOWED) not in ALLOWED[own]:
                faults.append(f"{relative}: includes {target}, above or beside {own}/")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the ladder of folders", file=sys.stderr)
        return 1
    print("every include points down the ladder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
