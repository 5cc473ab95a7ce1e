#!/usr/bin/env python3
"""Texts shown to a user are looked up through a named constant, never a bare
string-table position in the middle of code (CODING_STYLE.md).

check_texts.py ROOT     reports each bare position under ROOT/src, exit 1 if any
check_texts.py --self-test  plants one in a copy and expects it reported
"""
import pathlib
import re
import shutil
import sys
import tempfile

LOOKUP = re.compile(r'\b(?:TDAResourceLocalizer::)?(?:Text|StationText|MessageText|LabelText|PromptText)\(\s*\d+\s*\)')


def bare_positions(root):
    found = []
    for path in sorted((pathlib.Path(root) / 'src').rglob('*')):
        if path.suffix not in ('.cpp', '.h') or path.parent.name == 'l10n':
            continue
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            if LOOKUP.search(line):
                found.append(f'{path.relative_to(root)}:{number}: {line.strip()}')
    return found


def self_test():
    with tempfile.TemporaryDirectory() as copy:
        target = pathlib.Path(copy) / 'src' / 'station'
        target.mkdir(parents=True)
        (target / 'Planted.cpp').write_text('QString t = StationText(150);\n', encoding='utf-8')
        (target / 'Named.cpp').write_text('constexpr int kLostText = 150;\nQString t = StationText(kLostText);\n',
                                          encoding='utf-8')
        found = bare_positions(copy)
        if found != ['src/station/Planted.cpp:1: QString t = StationText(150);']:
            print('expected the planted position alone, got:', found)
            return 1
    return 0


if __name__ == '__main__':
    if sys.argv[1:] == ['--self-test']:
        sys.exit(self_test())
    bare = bare_positions(sys.argv[1])
    for entry in bare:
        print(entry)
    sys.exit(1 if bare else 0)
