#!/usr/bin/env python3
"""Appends language entries to both shipped language files.

usage: tools/add_language_strings.py SIdentifier "English text" "Russian text" [...]
Entries already present are left as they are."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = {"English.txt": 1, "Russian.txt": 2}


def main(args):
    if len(args) % 3:
        sys.exit(__doc__)
    rows = [args[i:i + 3] for i in range(0, len(args), 3)]
    for name, column in FILES.items():
        path = os.path.join(HERE, "..", "data", "Languages", name)
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        present = {line.split("=", 1)[0].strip() for line in text.split("\r\n") if "=" in line}
        if not text.endswith("\r\n"):
            text += "\r\n"
        for row in rows:
            if row[0] not in present:
                text += f'{row[0]} = "{row[column]}"\r\n'
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
