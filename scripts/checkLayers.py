#!/usr/bin/env python3
"""Checks that no #include "..." of ours points up the layer order.

Every source file belongs to a layer by its folder (the table below, lowest
first). A file may include headers of its own layer and of the layers below;
an include of a higher layer's header fails the check, with the file, the line
and both layers named. Known upward includes that are still to be removed are
listed in an allowance file ("file -> header" per line); a listed include
passes, and a line whose include no longer exists fails, so that the list only
ever shrinks.

    scripts/checkLayers.py [--root DIR] [--allowance FILE] [--print-upward]
"""

import argparse
import os
import re
import sys

# Lowest layer first. A file's layer is that of the longest entry its path
# starts with; entries ending in "/" are folders, the others single files.
LAYERS = [
    ("the operating system", ["platform/system/", "platform/storage/"]),
    ("utilities", ["util/"]),
    ("platform layers", [
        "platform/graphics/", "platform/input/", "platform/sound/", "platform/net/",
        "platform/socket/", "platform/gui/", "platform/rigging/", "platform/crash/", "platform/compress/",
    ]),
    # The link to the master server speaks HTTP over the socket layer and
    # reads character records as text: nothing of the game is below it.
    ("master-server link", ["masterserver/"]),
    ("application shell", ["audio/", "graphics/", "app/"]),
    ("game", ["world/", "creatures/", "skills/"]),
    ("game server", ["server/"]),
    # The client's three folders are ordered too: the in-game interface
    # builds on the client, the front end on both; the client reaches them
    # only through the hook tables they install.
    ("client", ["client/"]),
    ("in-game interface", ["interface/"]),
    ("front end", ["frontend/"]),
    ("programs", ["app/main.cpp", "launcher/", "tools/", "tests/", "fuzz/", "benchmarks/"]),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
DEFAULT_ALLOWANCE = "scripts/layerAllowance.txt"


def LayerOf(path):
    """(index, name) of the layer a repository-relative path belongs to, or None."""
    best = None
    for index, (name, entries) in enumerate(LAYERS):
        for entry in entries:
            matches = path.startswith(entry) if entry.endswith("/") else path == entry
            if matches and (best is None or len(entry) > best[0]):
                best = (len(entry), index, name)
    return None if best is None else (best[1], best[2])


def SourceFiles(root):
    folders = sorted({entry.split("/")[0] for _, entries in LAYERS for entry in entries})
    for folder in folders:
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for directory, subfolders, files in os.walk(top):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def ResolveInclude(root, source, header):
    """The repository-relative path an include names, or None when it is not ours.

    Includes are written from the repository root; test programs also reach
    tests/ (their support folder) and their own folder."""
    candidates = [header, os.path.join(os.path.dirname(source), header)]
    if source.startswith("tests/"):
        candidates.append(os.path.join("tests", header))
    for candidate in candidates:
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def UpwardIncludes(root):
    """Every include that points up the order: (source, line, header, source layer, header layer)."""
    found = []
    for source in SourceFiles(root):
        sourceLayer = LayerOf(source)
        if sourceLayer is None:
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as file:
            for number, text in enumerate(file, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                header = ResolveInclude(root, source, match.group(1))
                headerLayer = LayerOf(header) if header else None
                if headerLayer is not None and headerLayer[0] > sourceLayer[0]:
                    found.append((source, number, header, sourceLayer, headerLayer))
    return found


def ReadAllowance(path, shownPath):
    """The allowed edges as {(source, header): line number}; a malformed line is an error."""
    allowed = {}
    errors = []
    if not os.path.exists(path):
        return allowed, errors
    with open(path, encoding="utf-8") as file:
        for number, text in enumerate(file, 1):
            text = text.split("#", 1)[0].strip()
            if not text:
                continue
            parts = [part.strip() for part in text.split("->")]
            if len(parts) != 2 or not all(parts):
                errors.append(f"{shownPath}:{number}: expected 'file -> header', found '{text}'")
                continue
            allowed[(parts[0], parts[1])] = number
    return allowed, errors


def LayerText(layer):
    return f"layer {layer[0] + 1} ({layer[1]})"


def main(arguments):
    parser = argparse.ArgumentParser(description="Fails when an include points up the layer order.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the repository's root (default: this script's checkout)")
    parser.add_argument("--allowance", help=f"known upward includes (default: <root>/{DEFAULT_ALLOWANCE})")
    parser.add_argument("--print-upward", action="store_true",
                        help="print every upward include in the allowance file's form and exit")
    options = parser.parse_args(arguments)
    root = os.path.abspath(options.root)
    allowancePath = options.allowance or os.path.join(root, DEFAULT_ALLOWANCE)

    upward = UpwardIncludes(root)
    if options.print_upward:
        for edge in sorted({(source, header) for source, _, header, _, _ in upward}):
            print(f"{edge[0]} -> {edge[1]}")
        return 0

    shownAllowance = os.path.relpath(allowancePath, root)
    if shownAllowance.startswith(".."):
        shownAllowance = allowancePath
    allowed, problems = ReadAllowance(allowancePath, shownAllowance)
    used = set()
    for source, number, header, sourceLayer, headerLayer in upward:
        if (source, header) in allowed:
            used.add((source, header))
            continue
        problems.append(f"{source}:{number}: includes {header} of {LayerText(headerLayer)} "
                        f"from {LayerText(sourceLayer)}")
    for edge, number in sorted(allowed.items(), key=lambda item: item[1]):
        if edge not in used:
            problems.append(f"{shownAllowance}:{number}: '{edge[0]} -> {edge[1]}' is no longer an upward "
                            "include: remove the line")

    if problems:
        print("Includes must not point up the layer order (lowest first):", file=sys.stderr)
        for index, (name, entries) in enumerate(LAYERS):
            print(f"  {index + 1}. {name}: {' '.join(entries)}", file=sys.stderr)
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1
    print(f"checkLayers: no include points up the order ({len(used)} known ones allowed)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
