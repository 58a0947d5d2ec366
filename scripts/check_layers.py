#!/usr/bin/env python3
"""Fails on an include that runs up the layers of src/.

The layers, low to high. A source may include its own folder and any lower layer, never a higher one, nor a
folder beside its own in the same layer. The libraries in CMakeLists.txt follow the same order.

Usage: check_layers.py [ROOT]   (ROOT holds src/; the default is the checkout this script is in)
"""

import os
import re
import sys

LAYERS = [
    ("engine maths", ["engine/math"]),
    ("engine core", ["engine/core"]),
    ("engine systems and composition", ["engine"]),
    ("presentation, online, ads", ["presentation", "online", "ads"]),
    ("combat", ["combat"]),
    ("player", ["player"]),
    ("bosses", ["bosses"]),
    ("game", ["game"]),
    ("app parts", ["app/cli", "app/script", "app/autopilot"]),
    ("app session", ["app/session"]),
    ("front ends", ["app/desktop", "app/headless"]),
    ("app main", ["app"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path):
    """The folder (longest listed prefix) of a path relative to src/, and its layer's index."""
    best = None
    for index, (_, folders) in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[0]):
                    best = (folder, index)
    return best


def rule_text():
    return " < ".join(name for name, _ in LAYERS)


def violations(src):
    for directory, folders, files in os.walk(src):
        folders.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            source = unit_of(relative)
            if source is None:
                continue
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = unit_of(match.group(1))
                    if target is None or target[0] == source[0] or target[1] < source[1]:
                        continue
                    yield (f"src/{relative}:{number}: includes \"{match.group(1)}\": "
                           f"{LAYERS[source[1]][0]} ({source[0]}/) may not include "
                           f"{LAYERS[target[1]][0]} ({target[0]}/)")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(violations(os.path.join(root, "src")))
    for message in found:
        print(message)
    if found:
        print(f"{len(found)} include(s) run up the layers. The rule: a source includes its own folder and lower "
              f"layers only, low to high: {rule_text()}.")
        return 1
    print("The includes keep the layers: " + rule_text() + ".")
    return 0


if __name__ == "__main__":
    sys.exit(main())
