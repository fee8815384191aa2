#!/usr/bin/env python3
"""Keeps the include and link arrows of the code pointing down the layers.

The layers are app -> game -> engine; inside the engine each folder may use only the folders
listed for it in ALLOWED below (and itself). A quoted #include in engine/, game/ or app/ that
points anywhere else fails the check, and so does an engine folder missing from the table (a new
subsystem takes its place in the table first). The engine libraries' declared link dependencies
(thicket_engine_depends in the CMake files) are held to the same table, and every include arrow
between two engine libraries must be matched by a declared (possibly indirect) link dependency.

Usage: include_layers.py [REPO_ROOT]   (default: the repository holding this script)
Exit status 0 when every arrow points down, 1 otherwise (each wrong arrow on its own line).
"""
import os
import re
import sys

# Each engine folder and the engine folders it may include. Lower layers first.
ALLOWED = {
    "math": set(),
    "core": {"math"},
    "data": {"core", "math"},
    "platform": {"core", "math"},
    "physics": {"core", "math"},
    "audio": {"core", "math"},
    "render": {"core", "math"},
    "input": {"core", "math"},
    "services": {"core", "math", "platform"},
    "navigation": {"core", "math", "physics"},
    "ui": {"core", "math", "input", "render"},
    "adscreen": {"core", "math", "services", "ui"},
    "window": {"core", "math", "input", "render"},
}
# Engine folders without a library of their own (headers only, or a program's own library).
NO_LIBRARY = {"math", "window"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
DEPENDS = re.compile(r"thicket_engine_depends\(\s*thicket_engine_(\w+)((?:\s+thicket_engine_\w+)*)\s*\)")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def unit_of(relative_path):
    """'engine/ui/Button.h' -> ('engine', 'ui'); 'game/X/Y.h' -> ('game', None)."""
    parts = relative_path.replace(os.sep, "/").split("/")
    if parts[0] == "engine" and len(parts) > 2:
        return ("engine", parts[1])
    if parts[0] in ("game", "app"):
        return (parts[0], None)
    return None


def resolve(root, including_file, target):
    """The repository-relative path an include names, or None for one outside our code."""
    here = os.path.dirname(including_file)
    for base in (here, root, os.path.join(root, "game")):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root)
    if target.split("/")[0] in ("engine", "game", "app"):
        return target  # a missing file is the compiler's to report; the arrow is still checked
    return None


def arrow_fault(source, target):
    """Why the include from unit `source` to unit `target` points up, or None."""
    (s_layer, s_folder), (t_layer, t_folder) = source, target
    rank = {"engine": 0, "game": 1, "app": 2}
    if rank[t_layer] > rank[s_layer]:
        return f"{s_layer} must not include {t_layer}"
    if s_layer == "engine" and t_layer == "engine" and s_folder != t_folder:
        if t_folder not in ALLOWED.get(s_folder, set()):
            return f"engine/{s_folder} must not include engine/{t_folder}"
    return None


def check(root):
    faults = []
    engine_dir = os.path.join(root, "engine")
    for folder in sorted(os.listdir(engine_dir)):
        if os.path.isdir(os.path.join(engine_dir, folder)) and folder not in ALLOWED:
            faults.append(f"engine/{folder}: not in the layer table of {os.path.basename(__file__)}")

    include_arrows = set()
    for top in ("engine", "game", "app"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, root)
                source = unit_of(relative)
                if source is None:
                    continue
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    resolved = resolve(root, path, match.group(1))
                    target = unit_of(resolved) if resolved else None
                    if target is None:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    fault = arrow_fault(source, target)
                    if fault:
                        faults.append(f"{relative}:{line}: includes \"{match.group(1)}\": {fault}")
                    elif source[0] == target[0] == "engine" and source[1] != target[1]:
                        include_arrows.add((source[1], target[1], f"{relative}:{line}"))

    declared = {}
    for dirpath, _, files in os.walk(engine_dir):
        if "CMakeLists.txt" in files:
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                for match in DEPENDS.finditer(f.read()):
                    lib = match.group(1)
                    deps = [d.replace("thicket_engine_", "") for d in match.group(2).split()]
                    declared.setdefault(lib, set()).update(deps)
                    for dep in deps:
                        if dep not in ALLOWED.get(lib, set()):
                            faults.append(f"engine/{lib}: links thicket_engine_{dep}, which is not below it")

    def reachable(lib):
        seen, stack = set(), [lib]
        while stack:
            for dep in declared.get(stack.pop(), ()):
                if dep not in seen:
                    seen.add(dep)
                    stack.append(dep)
        return seen

    reported = set()
    for source, target, where in sorted(include_arrows):
        if source in NO_LIBRARY or target in NO_LIBRARY or (source, target) in reported:
            continue
        if target not in reachable(source):
            reported.add((source, target))
            faults.append(f"{where}: engine/{source} includes engine/{target} but its library does not link "
                          f"thicket_engine_{target} (thicket_engine_depends)")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} arrow(s) point up the layers")
        return 1
    print("every include and link arrow points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
