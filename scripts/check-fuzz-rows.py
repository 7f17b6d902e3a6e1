#!/usr/bin/env python3
"""Checks that every fuzz target (fuzz/*Fuzz.cpp) names its modules in the
modules table of scripts/fuzz-coverage.sh, that every module named there
exists, and that the table names no target that is gone, so that the
coverage of every target is measured. Prints each fault and exits 1 when
there is any."""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
script = open(os.path.join(root, 'scripts', 'fuzz-coverage.sh')).read()
table = re.search(r'declare -A modules=\((.*?)\n\)', script, re.S)
if not table:
    sys.exit('scripts/fuzz-coverage.sh: no modules table')
rows = dict(re.findall(r'\[(\w+)\]="([^"]*)"', table.group(1)))
targets = {name[:-4] for name in os.listdir(os.path.join(root, 'fuzz')) if re.fullmatch(r'\w+Fuzz\.cpp', name)}
faults = [f'fuzz/{t}.cpp: no row in the modules table of scripts/fuzz-coverage.sh' for t in sorted(targets - rows.keys())]
faults += [f'scripts/fuzz-coverage.sh: the row of {t} names no fuzz target' for t in sorted(rows.keys() - targets)]
for target, modules in sorted(rows.items()):
    if not modules.split():
        faults.append(f'scripts/fuzz-coverage.sh: the row of {target} names no module')
    faults += [f'scripts/fuzz-coverage.sh: {target} names {m}, which does not exist'
               for m in modules.split() if not os.path.isfile(os.path.join(root, m))]
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
