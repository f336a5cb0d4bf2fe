#!/usr/bin/env python3
"""Checks the include graph of src/: no circle between modules (a header
and its source file), and only the library arrows the design allows:
game -> platform, formats; png -> formats, platform; back ends -> platform,
png, formats, the file system; platform, formats -> the file system; the
machine's sizes for everyone. Prints each fault on a line of its own; status 1 if any."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

platform = {"machine", "graphics", "text", "font", "console", "files", "game_folder",
            "paced_processor", "standard_palette", "service_state", "services", "backend",
            "empty_steps"}
file_system = {"file_system", "file_system_posix", "file_system_windows"}
formats = {"picture_format", "whole_file"}


def library(module):
    parts = module.split("/")
    if parts[0] in ("game", "scores"):
        return "game"
    if parts[0] != "display":
        return "other"
    if len(parts) == 2:
        if parts[1] == "machine_sizes":
            return "sizes"
        if parts[1] in platform:
            return "platform"
        if parts[1] in formats:
            return "formats"
        if parts[1] in file_system:
            return "file system"
        return "game"
    return {"png": "png", "headless": "back end", "null": "back end", "sdl": "back end",
            "web": "back end"}.get(parts[1], "other")


allowed = {
    "game": {"platform", "formats"},
    "platform": {"file system"},
    "formats": {"file system"},
    "file system": set(),
    "png": {"formats", "platform"},
    "back end": {"platform", "png", "formats", "file system"},
}

edges = {}
for folder, _, files in os.walk(root):
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(folder, name)
        module = os.path.splitext(os.path.relpath(path, root))[0]
        with open(path, encoding="utf-8") as f:
            for target in include.findall(f.read()):
                if os.path.exists(os.path.join(root, target)):
                    other = os.path.splitext(target)[0]
                    if other != module:
                        edges.setdefault(module, set()).add(other)
                edges.setdefault(module, set())

faults = []
for module, targets in sorted(edges.items()):
    for other in sorted(targets):
        a, b = library(module), library(other)
        if a != b and b != "sizes" and b not in allowed.get(a, set()):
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
