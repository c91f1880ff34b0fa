#!/usr/bin/env python3
"""Checks the include structure of the source folders.

  check-layers.py [--graph] [SOURCE_ROOT]

SOURCE_ROOT defaults to the repository's src/. Only includes of the form
#include "folder/..." count; a header named without a folder (version.h,
the generated Wayland protocol headers) is left alone.

Two rules:
  * only main.cpp and the files under platform/ may include a header under
    platform/; everything else reaches the operating system through
    interfaces kept outside platform/;
  * the folders (first path component below SOURCE_ROOT, so platform/x11/
    belongs to platform) must not include each other in a cycle.

Every offending include is printed on its own line to stderr, followed by
the cycles and the includes that make up each of their steps. --graph also
prints the folder graph to stdout, one "folder -> a, b" line per folder.
Exit status: 0 when both rules hold, 1 otherwise.
"""

import argparse
import os
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp", ".c"}
PLATFORM = "platform"
# The one top-level file that may include platform/ headers: it builds the
# real services and hands them to the rest of the program.
PLATFORM_USERS = {"main.cpp"}
# Listing every cycle of a large tangle would bury the output (and take
# long): the listing stops after this many.
MAX_CYCLES_SHOWN = 50

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Include:
    def __init__(self, file, line, target, folder):
        self.file = file  # path relative to the source root, with "/"
        self.line = line
        self.target = target  # as written between the quotes
        self.folder = folder  # first path component of the target

    def where(self):
        return f"{self.file}:{self.line}"


def folder_of(relative_path):
    """The folder a file belongs to, or None for a top-level file."""
    parts = relative_path.split("/")
    return parts[0] if len(parts) > 1 else None


def quoted_includes(text):
    """(line number, target) for each #include "..." outside block comments."""
    found = []
    in_comment = False
    for number, line in enumerate(text.splitlines(), start=1):
        visible = ""
        rest = line
        while rest:
            if in_comment:
                end = rest.find("*/")
                if end < 0:
                    rest = ""
                else:
                    in_comment = False
                    rest = rest[end + 2:]
            else:
                start = rest.find("/*")
                line_comment = rest.find("//")
                if start < 0 or (0 <= line_comment < start):
                    visible += rest
                    rest = ""
                else:
                    visible += rest[:start] + " "
                    in_comment = True
                    rest = rest[start + 2:]
        match = INCLUDE_RE.match(visible)
        if match:
            found.append((number, match.group(1)))
    return found


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            path = Path(dirpath) / name
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def target_folder(relative_file, target, folders):
    """The source folder an include points into, or None.

    A target starting with ./ or ../ is taken relative to the including file.
    A first component that is no folder of the source root (a quoted system
    or generated header) does not count, except platform/, which is always
    what it says.
    """
    if target.startswith("./") or target.startswith("../"):
        joined = os.path.normpath(os.path.join(os.path.dirname(relative_file), target))
        if joined.startswith(".."):
            return None
        target = joined.replace(os.sep, "/")
    parts = target.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == PLATFORM or parts[0] in folders:
        return parts[0]
    return None


def read_includes(root):
    root = Path(root)
    folders = {p.name for p in root.iterdir() if p.is_dir()}
    files = []
    includes = []
    for path in source_files(root):
        relative = path.relative_to(root).as_posix()
        files.append(relative)
        text = path.read_text(encoding="utf-8", errors="replace")
        for line, target in quoted_includes(text):
            folder = target_folder(relative, target, folders)
            if folder is not None:
                includes.append(Include(relative, line, target, folder))
    return files, includes


def platform_violations(includes):
    bad = []
    for inc in includes:
        if inc.folder != PLATFORM:
            continue
        if inc.file in PLATFORM_USERS or folder_of(inc.file) == PLATFORM:
            continue
        bad.append(inc)
    return bad


def folder_graph(files, includes):
    """folder -> {folder: [includes making that edge]}, every folder a key."""
    graph = {}
    for relative in files:
        folder = folder_of(relative)
        if folder is not None:
            graph.setdefault(folder, {})
    for inc in includes:
        graph.setdefault(inc.folder, {})
        source = folder_of(inc.file)
        if source is None or source == inc.folder:
            continue
        graph[source].setdefault(inc.folder, []).append(inc)
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the components as sorted lists."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def cycles_in(graph, component, limit):
    """The elementary cycles within one strongly connected component.

    Each cycle starts at its smallest folder, so every cycle shows up once.
    Returns (cycles, whether there are more than limit).
    """
    members = set(component)
    cycles = []
    for start in component:
        # Paths from start through folders greater than start back to start.
        path = [start]
        work = [iter(sorted(graph[start]))]
        while work:
            advanced = False
            for child in work[-1]:
                if child not in members or child < start:
                    continue
                if child == start:
                    if len(cycles) == limit:
                        return cycles, True
                    cycles.append(path + [start])
                elif child not in path:
                    path.append(child)
                    work.append(iter(sorted(graph[child])))
                    advanced = True
                    break
            if not advanced:
                work.pop()
                path.pop()
    return cycles, False


def main(argv):
    default_root = Path(__file__).resolve().parents[2] / "src"
    parser = argparse.ArgumentParser(
        description="Checks that only main.cpp and platform/ include platform/ "
        "headers and that the source folders include each other without cycles.")
    parser.add_argument("root", nargs="?", default=str(default_root),
                        help="source root (default: %(default)s)")
    parser.add_argument("--graph", action="store_true",
                        help="print the folder graph, one 'folder -> a, b' line per folder")
    args = parser.parse_args(argv)

    root = Path(args.root)
    if not root.is_dir():
        print(f"check-layers: {root} is no folder", file=sys.stderr)
        return 2

    files, includes = read_includes(root)
    graph = folder_graph(files, includes)

    if args.graph:
        for folder in sorted(graph):
            targets = ", ".join(sorted(graph[folder])) or "(none)"
            print(f"{folder} -> {targets}")

    failed = False
    for inc in platform_violations(includes):
        failed = True
        print(f'{root / inc.file}:{inc.line}: includes "{inc.target}": only main.cpp '
              f"and files under {PLATFORM}/ may include {PLATFORM}/ headers",
              file=sys.stderr)

    for component in strongly_connected(graph):
        if len(component) < 2:
            continue
        failed = True
        cycles, more = cycles_in(graph, component, MAX_CYCLES_SHOWN)
        for cycle in cycles:
            print(f"include cycle: {' -> '.join(cycle)}", file=sys.stderr)
        if more:
            print(f"include cycle: ... and more among {', '.join(component)}",
                  file=sys.stderr)
        # What to cut: every include that makes a step inside the tangle.
        for source in component:
            for target in sorted(graph[source]):
                if target not in component:
                    continue
                for inc in graph[source][target]:
                    print(f'{root / inc.file}:{inc.line}: includes "{inc.target}": '
                          f"step {source} -> {target} of an include cycle", file=sys.stderr)

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
