#!/usr/bin/env python3
"""Checks the include graph of src/. A file's folder is its library:

  game/, scores/                 game
  display/screens/               screens
  display/platform/              platform
  display/formats/               formats      (formats/png/: png, formats/gif/: gif)
  display/file_system/           file system
  display/backends/shared/       shared back end
  display/backends/NAME/         back end NAME
  display/services.h, backend.h  the two seams, with the platform

Only the arrows the design allows are taken: game -> screens, platform,
formats; screens -> platform, formats; platform, formats -> the file
system; png -> formats, platform; gif -> formats; a back end -> the shared back end, the
platform, png, gif, formats, the file system; the machine's sizes
(platform/machine_sizes.h) for everyone. Also refused: a back end
including another back end, SDL outside display/backends/sdl/, a source
file outside every library's folder, and any circle between modules (a
header and its source file). Prints each fault on a line of its own;
status 1 if any."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
include = re.compile(r'^\s*#\s*include\s+[<"]([^">]+)[">]', re.M)

folders = {
    "game": "game",
    "scores": "game",
    "display/screens": "screens",
    "display/platform": "platform",
    "display/formats": "formats",
    "display/formats/png": "png",
    "display/formats/gif": "gif",
    "display/file_system": "file system",
    "display/backends/shared": "shared back end",
}
seams = {"display/services", "display/backend"}
back_ends = {"headless", "null", "sdl", "web"}


def library(module):
    if module in seams:
        return "platform"
    if module == "display/platform/machine_sizes":
        return "sizes"
    folder = os.path.dirname(module)
    if folder in folders:
        return folders[folder]
    parts = folder.split("/")
    if len(parts) == 3 and parts[:2] == ["display", "backends"] and parts[2] in back_ends:
        return "back end " + parts[2]
    return None


allowed = {
    "game": {"screens", "platform", "formats"},
    "screens": {"platform", "formats"},
    "platform": {"file system"},
    "formats": {"file system"},
    "file system": set(),
    "png": {"formats", "platform"},
    "gif": {"formats"},
    "shared back end": {"platform", "file system"},
}
for name in back_ends:
    allowed["back end " + name] = {
        "shared back end", "platform", "png", "gif", "formats", "file system"
    }

faults = []
edges = {}
for folder, _, files in os.walk(root):
    for name in files:
        path = os.path.join(folder, name)
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if not name.endswith((".h", ".cpp")):
            continue
        module = os.path.splitext(rel)[0]
        if library(module) is None:
            faults.append(f"{rel} lies outside every library's folder")
        edges.setdefault(module, set())
        with open(path, encoding="utf-8") as f:
            for target in include.findall(f.read()):
                if target.startswith("SDL") and not rel.startswith("display/backends/sdl/"):
                    faults.append(f"{module} includes <{target}> outside the window's back end")
                if os.path.exists(os.path.join(root, target)):
                    other = os.path.splitext(target)[0]
                    if other != module:
                        edges[module].add(other)

for module, targets in sorted(edges.items()):
    for other in sorted(targets):
        a, b = library(module), library(other)
        if a is None or b is None or a == b or b == "sizes":
            continue
        if a.startswith("back end") and b.startswith("back end"):
            faults.append(f"{module} ({a}) includes {other}: one back end includes another")
        elif b not in allowed.get(a, set()):
            faults.append(f"{module} ({a}) includes {other} ({b})")

# Circles between modules: a depth-first search that reports each back edge.
state = {}


def visit(module, path):
    state[module] = "open"
    path.append(module)
    for other in sorted(edges.get(module, ())):
        if state.get(other) == "open":
            faults.append("circle: " + " -> ".join(path[path.index(other):] + [other]))
        elif other not in state:
            visit(other, path)
    path.pop()
    state[module] = "done"


for module in sorted(edges):
    if module not in state:
        visit(module, [])

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
