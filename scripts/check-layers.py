#!/usr/bin/env python3
"""Checks the folder layering of src/ and the file names of the project.

Every folder whose CMakeLists.txt declares zb_library(NAME DEPS ...) owns the
sources below it that no deeper such folder owns. An include of a file owned
by another folder must name a folder reached through the declared DEPS, and
the DEPS must form no cycle. Source files are named in CamelCase.
Prints each fault and exits 1 when there is any."""
import os
import re
import subprocess
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
src = os.path.join(root, 'src')
library = re.compile(r'zb_library\(\s*(\w+)([^)]*)\)', re.S)
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

folders, deps = {}, {}  # library -> folder, library -> declared engine libraries
for here, _, files in os.walk(src):
    if 'CMakeLists.txt' in files:
        with open(os.path.join(here, 'CMakeLists.txt')) as f:
            for m in library.finditer(f.read()):
                declared = re.search(r'DEPS\s+(.*)', m.group(2), re.S)
                deps[m.group(1)] = [d for d in (declared.group(1).split() if declared else []) if d.startswith('zb_')]
                folders[m.group(1)] = os.path.relpath(here, src)
library_of = {folder: name for name, folder in folders.items()}
faults = []

for name, declared in deps.items():
    for d in declared:
        if d not in deps:
            faults.append(f'{name}: DEPS names {d}, which is no library of src/')


def reach(name, seen=None):
    seen = set() if seen is None else seen
    for d in deps.get(name, []):
        if d not in seen:
            seen.add(d)
            reach(d, seen)
    return seen


for name in deps:
    if name in reach(name):
        faults.append(f'{name}: its DEPS lead back to it')


def owner(path):
    best = None
    for folder in library_of:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return library_of.get(best) if best is not None else None


for here, _, files in os.walk(src):
    for fn in files:
        if not fn.endswith(('.cpp', '.h')):
            continue
        rel = os.path.relpath(os.path.join(here, fn), src)
        me = owner(os.path.dirname(rel))
        if me is None:
            continue
        allowed = reach(me) | {me}
        with open(os.path.join(here, fn), errors='replace') as f:
            for inc in include.findall(f.read()):
                if not os.path.exists(os.path.join(src, inc)):
                    continue
                other = owner(os.path.dirname(inc))
                if other is not None and other not in allowed:
                    faults.append(f'src/{rel} includes "{inc}", but {me} does not depend on {other}')

tracked = subprocess.run(['git', 'ls-files', '*.cpp', '*.h', '*.c'], cwd=root, capture_output=True, text=True).stdout
for path in tracked.split():
    if not re.fullmatch(r'[A-Z][A-Za-z0-9]*\.(cpp|h|c)', os.path.basename(path)):
        faults.append(f'{path}: file names are CamelCase')

for fault in faults:
    print(fault)
print(f'{len(deps)} library folders, {len(faults)} faults')
sys.exit(1 if faults else 0)
