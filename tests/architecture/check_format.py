#!/usr/bin/env python3
"""Every C++ file keeps the layout of .clang-format; names each file that does not."""
import subprocess
import sys
from pathlib import Path

FOLDERS = ("src", "tests", "testsupport", "tools", "bench", "fuzz")


def sources(root: Path):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                yield path


def main() -> int:
    clang_format, root = sys.argv[1], Path(sys.argv[2])
    files = [str(p) for p in sources(root)]
    unformatted = []
    for start in range(0, len(files), 100):
        batch = files[start:start + 100]
        run = subprocess.run([clang_format, "--dry-run", "--Werror", "--style=file", *batch],
                             cwd=root, capture_output=True, text=True)
        if run.returncode != 0:
            unformatted += sorted({line.split(":", 1)[0] for line in run.stderr.splitlines()
                                   if ": error:" in line})
    for path in unformatted:
        print(f"{Path(path).relative_to(root)}: not in the project's layout (run clang-format -i on it)")
    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main())
