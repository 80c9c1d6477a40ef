#!/usr/bin/env python3
"""Checks the include structure of the sources: every folder of src/ is one layer, and a
unit (a .h with its .cpp) may include only units of its own layer or of layers below it,
and no circle of units may include each other. Prints each offence and exits 1 when there
is one.

Usage: check_layers.py [SRC_DIR]   (default: the src/ folder beside tools/)
"""
import os
import re
import sys

# From the bottom up. A folder of src/ that is not listed here is an offence too, so a new
# folder gets its place in the order before it gets code.
LAYERS = ["platform", "model", "sources", "engine", "reports", "ui", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_units(src):
    """Maps each unit ("folder/name") to the set of units it includes."""
    units = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            unit = os.path.splitext(os.path.relpath(path, src))[0].replace(os.sep, "/")
            targets = units.setdefault(unit, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m:
                        target = os.path.splitext(m.group(1))[0]
                        if target != unit:
                            targets.add(target)
    # Includes of files that are not units of src/ (generated headers, test helpers) are
    # not part of the structure.
    return {u: {t for t in ts if t in units} for u, ts in units.items()}


def layer_of(unit):
    folder = unit.split("/")[0]
    return LAYERS.index(folder) if folder in LAYERS else None


def circles(units):
    """The strongly connected groups of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(units[start])))]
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
                    work.append((child, iter(sorted(units[child]))))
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
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    units = read_units(src)
    offences = []
    for unit in sorted(units):
        own = layer_of(unit)
        if own is None:
            offences.append(f"{unit}: folder is not a layer (layers: {', '.join(LAYERS)})")
            continue
        for target in sorted(units[unit]):
            theirs = layer_of(target)
            if theirs is not None and theirs > own:
                offences.append(f"{unit} includes {target}: up from {LAYERS[own]} to {LAYERS[theirs]}")
    for group in circles(units):
        offences.append("circle of includes: " + " -> ".join(group))
    for line in offences:
        print(line)
    if offences:
        print(f"{len(offences)} include offences")
        return 1
    print(f"include layers: {len(units)} units, no upward include, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
