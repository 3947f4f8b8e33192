#!/usr/bin/env python3
"""Fails when a source of src/ includes a header of a folder above its own.

The folders stand on floors (docs/layout.md draws them): an include goes to
the same floor or down, never up, so each room can be read, built and tested
with only what stands below it. A few rooms of one floor must not know each
other either (history/ knows no mastery)."""
import pathlib
import re
import sys

FLOORS = {
    "modules": 0, "state": 0,
    "console": 1,
    "history": 2, "mastery": 2, "paper": 2,
    "clock": 3, "sheet": 3,
    "drill": 4,
    "program": 5, "page": 5, "main.cpp": 5,
}
# Rooms of one floor that stay apart.
APART = {("history", "mastery")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)


def folder_of(source, src):
    return source.relative_to(src).parts[0]


def faults(src):
    found = []
    for source in sorted(src.rglob("*")):
        if source.suffix not in (".cpp", ".hpp"):
            continue
        room = folder_of(source, src)
        if room not in FLOORS:
            found.append(f"{source.relative_to(src)}: the folder {room}/ has no floor")
            continue
        for target in INCLUDE.findall(source.read_text()):
            if target not in FLOORS or target == room:
                continue
            if FLOORS[target] > FLOORS[room] or (room, target) in APART:
                found.append(f"{source.relative_to(src)} includes {target}/")
    return found


def main():
    src = pathlib.Path(sys.argv[1])
    found = faults(src)
    for line in found:
        print(line)
    print(f"{len(found)} includes go up or across")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
