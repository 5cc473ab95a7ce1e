#!/usr/bin/env python3
"""Every #include between folders of src/ must follow the layer table of
docs/architecture.md: a folder includes only the folders its row names.

  check_layers.py ROOT          checks the tree at ROOT
  check_layers.py --self-test   plants an upward include in a copy of the tree
                                beside this file and expects it refused
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

BEGIN = "<!-- layer table -->"
END = "<!-- end of layer table -->"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp", ".h.in")


def read_table(root):
    path = os.path.join(root, "docs", "architecture.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"{path}: no layer table between '{BEGIN}' and '{END}'")
    table = {}
    for line in text.split(BEGIN, 1)[1].split(END, 1)[0].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue
        folder = cells[0].strip("`")
        allowed = set(re.findall(r"`([^`]+)`", cells[1]))
        table[folder] = allowed
    return table


def folder_of(relative, table):
    """The longest folder of the table that holds this path under src/."""
    parts = relative.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in table:
            return candidate
        parts.pop()
    return None


def check(root):
    table = read_table(root)
    src = os.path.join(root, "src")
    faults = []
    for directory, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            own = folder_of(relative, table)
            if own is None:
                faults.append(f"src/{relative}: its folder is not in the layer table")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    if not os.path.exists(os.path.join(src, match.group(1))):
                        if os.path.exists(os.path.join(src, match.group(1) + ".in")):
                            continue  # made by the configure step from its template
                        first = match.group(1).split("/")[0]
                        if "/" in match.group(1) and os.path.isdir(os.path.join(src, first)):
                            faults.append(f"src/{relative}:{number}: \"{match.group(1)}\" names no file of src/")
                        continue  # a header of the same folder, a generated one or a system one
                    target = folder_of(match.group(1), table)
                    if target is None or target == own or target in table[own]:
                        continue
                    faults.append(f"src/{relative}:{number}: {own} may not include {target} "
                                  f"(\"{match.group(1)}\")")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer table of docs/architecture.md")
        return 1
    print(f"layers: {len(table)} folders, every include follows the table")
    return 0


def self_test():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    with tempfile.TemporaryDirectory() as copy:
        shutil.copytree(os.path.join(root, "src"), os.path.join(copy, "src"))
        shutil.copytree(os.path.join(root, "docs"), os.path.join(copy, "docs"))
        if check(copy) != 0:
            print("self-test: the tree itself does not pass")
            return 1
        planted = os.path.join(copy, "src", "transport", "StompClient.cpp")
        with open(planted, encoding="utf-8") as f:
            text = f.read()
        with open(planted, "w", encoding="utf-8") as f:
            f.write('#include "station/MainForm.h"\n' + text)
        result = subprocess.run([sys.executable, __file__, copy], capture_output=True, text=True)
        expected = "src/transport/StompClient.cpp:1: transport may not include station"
        if result.returncode == 0 or expected not in result.stdout:
            print("self-test: the planted include went through:\n" + result.stdout)
            return 1
        print("self-test: the planted upward include is refused:\n" + result.stdout.splitlines()[0])
        return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1]))
