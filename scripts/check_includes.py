#!/usr/bin/env python3
"""Checks the include graph of src/. A file's folder is its library:

  game/, scores/                 game
  display/screens/               screens
  display/platform/              the PC (machine, graphics, text, console,
                                 the processor and its costs)
  display/files/                 files (the game folder, the file service,
                                 the save pair and the folder's lock)
  display/recording/             recording (the recorder and the player)
  display/formats/               formats      (formats/png/: png, formats/gif/: gif)
  display/file_system/           file system
  display/backends/shared/       shared back end
  display/backends/window/       the window's logic, free of SDL
  display/backends/gamepad/      the window's game controllers (SDL)
  display/backends/NAME/         back end NAME
  display/services.h             the services, the game's seam
  display/backend.h              the back end's seam

Only the arrows the design allows are taken: game -> screens, the PC,
formats, the services; screens -> the PC, formats, the services; the PC
and the files -> recording, the services, the back end's seam, the file
system; recording -> the back end's seam, formats, the file system
(nothing above it); formats -> the file system; png -> formats, the PC;
gif -> formats;
the shared back end -> the PC, files, recording, formats, the file system,
the seams; the window's logic -> the shared back end, the PC, formats, the
file system; the gamepad -> the window's logic; a back end -> the shared
back end, the PC, files, recording, png, gif, formats, the file system,
the seams, and the window's back end also -> the window's logic and the
gamepad. The machine's sizes (platform/machine_sizes.h) and the game's
file names (files/file_names.h) for everyone. Also refused: a back end
including another back end, SDL outside display/backends/sdl/ and
display/backends/gamepad/, a source file outside every library's folder,
and any circle between modules (a header and its source file). Prints each
fault on a line of its own; status 1 if any."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
include = re.compile(r'^\s*#\s*include\s+[<"]([^">]+)[">]', re.M)

folders = {
    "game": "game",
    "scores": "game",
    "display/screens": "screens",
    "display/platform": "PC",
    "display/files": "files",
    "display/recording": "recording",
    "display/formats": "formats",
    "display/formats/png": "png",
    "display/formats/gif": "gif",
    "display/file_system": "file system",
    "display/backends/shared": "shared back end",
    "display/backends/window": "window logic",
    "display/backends/gamepad": "gamepad",
}
seams = {"display/services": "services.h", "display/backend": "backend.h"}
# Constants every library may include.
for_everyone = {"display/platform/machine_sizes", "display/files/file_names"}
back_ends = {"headless", "null", "sdl", "web"}
# The folders where SDL may be included.
sdl_folders = ("display/backends/sdl/", "display/backends/gamepad/")


def library(module):
    if module in seams:
        return seams[module]
    if module in for_everyone:
        return "everyone's"
    folder = os.path.dirname(module)
    if folder in folders:
        return folders[folder]
    parts = folder.split("/")
    if len(parts) == 3 and parts[:2] == ["display", "backends"] and parts[2] in back_ends:
        return "back end " + parts[2]
    return None


seam_libraries = {"services.h", "backend.h"}
allowed = {
    "game": {"screens", "PC", "formats", "services.h"},
    "screens": {"PC", "formats", "services.h"},
    "PC": {"recording", "file system"} | seam_libraries,
    "files": {"recording", "file system"} | seam_libraries,
    "recording": {"backend.h", "formats", "file system"},
    "formats": {"file system"},
    "file system": set(),
    "png": {"formats", "PC"},
    "gif": {"formats"},
    "shared back end": {"PC", "files", "recording", "formats", "file system"} | seam_libraries,
    "window logic": {"shared back end", "PC", "formats", "file system"},
    "gamepad": {"window logic"},
    "services.h": set(),
    "backend.h": set(),
}
for name in back_ends:
    allowed["back end " + name] = {
        "shared back end", "PC", "files", "recording", "png", "gif", "formats", "file system"
    } | seam_libraries
allowed["back end sdl"] |= {"window logic", "gamepad"}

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
                if target.startswith("SDL") and not rel.startswith(sdl_folders):
                    faults.append(f"{module} includes <{target}> outside the window's back end")
                if os.path.exists(os.path.join(root, target)):
                    other = os.path.splitext(target)[0]
                    if other != module:
                        edges[module].add(other)

for module, targets in sorted(edges.items()):
    for other in sorted(targets):
        a, b = library(module), library(other)
        if a is None or b is None or a == b or b == "everyone's":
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
