#!/usr/bin/env python3
"""Checks that no source files of src/ call each other round a circle,
from the symbols of a build's object files: file A calls file B when A's
object file needs a symbol (nm's U) that B's object file defines as a
global of its own (T, D, B, R, C, G, S). Inline functions and templates,
defined weakly in every file that uses them, do not count, nor do
file-local ones.

    scripts/check_calls.py [BUILD]

BUILD is a CMake build folder: the native build, the browser's (build/web)
or the Windows cross-build (build/test-windows); without one, the first of
build/dev and build/test-normal that holds object files. With none there
is nothing to check: it says so and passes. The symbols are read with the
build's own nm (CMAKE_NM in its CMakeCache.txt: emscripten's llvm-nm,
mingw's nm), or the one NM names, or nm. Prints each circle on a line of
its own; status 1 if any."""
import os
import subprocess
import sys

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
strong = set("TDBRCGS")


def source_of(build, obj):
    """src/... for an object file CMake made of a source file of src/."""
    rel = os.path.relpath(obj, build).replace(os.sep, "/")
    head, sep, tail = rel.partition("/CMakeFiles/")
    if not sep or "/" not in tail:
        return None
    source = tail.split("/", 1)[1]
    source = source[: source.rindex(".")]
    path = source if head == "." else head + "/" + source
    if not path.startswith("src/") or not os.path.exists(os.path.join(root, path)):
        return None
    return path


def object_files(build):
    found = {}
    for folder, _, files in os.walk(build):
        for name in files:
            if name.endswith((".o", ".obj")):
                obj = os.path.join(folder, name)
                source = source_of(build, obj)
                if source is not None:
                    found.setdefault(source, []).append(obj)
    return found


def nm_of(build):
    """NM, else the nm the build was configured with, else nm."""
    if os.environ.get("NM"):
        return os.environ["NM"]
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache, encoding="utf-8") as f:
            for line in f:
                if line.startswith("CMAKE_NM:"):
                    nm = line.split("=", 1)[1].strip()
                    if nm:
                        return nm
    return "nm"


def symbols(nm, objs):
    """(defined, needed): a file's strong global symbols and its undefined ones."""
    defined, needed = set(), set()
    out = subprocess.run([nm, "-P"] + objs, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or parts[0].endswith(":"):
            continue  # a member's heading
        name, kind = parts[0], parts[1]
        if kind == "U":
            needed.add(name)
        elif kind in strong:
            defined.add(name)
    return defined, needed


def main():
    candidates = sys.argv[1:] or [os.path.join(root, "build", d) for d in ("dev", "test-normal")]
    sources = {}
    build = None
    for candidate in candidates:
        sources = object_files(candidate) if os.path.isdir(candidate) else {}
        if sources:
            build = candidate
            break
    if build is None:
        print("no build with object files: the calls between files are not checked")
        return 0
    definers = {}
    needs = {}
    nm = nm_of(build)
    for source, objs in sources.items():
        defined, needed = symbols(nm, objs)
        needs[source] = needed
        for name in defined:
            definers.setdefault(name, set()).add(source)
    calls = {
        source: {other for name in needed for other in definers.get(name, ()) if other != source}
        for source, needed in needs.items()
    }

    # A depth-first search that reports each back edge as a circle.
    state = {}
    circles = []

    def visit(source, path):
        state[source] = "open"
        path.append(source)
        for other in sorted(calls[source]):
            if state.get(other) == "open":
                circles.append(" -> ".join(path[path.index(other):] + [other]))
            elif other not in state:
                visit(other, path)
        path.pop()
        state[source] = "done"

    sys.setrecursionlimit(10000)
    for source in sorted(calls):
        if source not in state:
            visit(source, [])
    for circle in circles:
        print("call circle: " + circle)
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
