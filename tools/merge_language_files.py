#!/usr/bin/env python3
"""Resolves merge conflicts in the language files by keeping the entries of
both sides (each identifier once, in order of appearance).

usage: tools/merge_language_files.py [FILE ...]   (default: both language files)"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def resolve(path):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    out, seen = [], set()
    for line in lines:
        if line.startswith(("<<<<<<<", "=======", ">>>>>>>")):
            continue
        key = line.split("=", 1)[0].strip() if "=" in line and line[:1] not in "[" else None
        if key and key in seen and key.upper() not in {"NAME", "CHARSET", "LOCALE", "INDEX", "FLAG"}:
            continue
        if key:
            seen.add(key)
        out.append(line)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(out))


def main(paths):
    if not paths:
        folder = os.path.join(HERE, "..", "data", "Languages")
        paths = [os.path.join(folder, name) for name in ("English.txt", "Russian.txt")]
    for path in paths:
        resolve(path)


if __name__ == "__main__":
    main(sys.argv[1:])
