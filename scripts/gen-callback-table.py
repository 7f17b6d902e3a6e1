#!/usr/bin/env python3
"""Generates the generated-code callback table from its slot list.

Usage: gen-callback-table.py SLOTS.txt OUTDIR

SLOTS.txt holds one line per assigned slot, in ascending slot order:
    slot kind name [routine]
kind is one of
    base       a routine of the base layer: a row of gGenCallbackSlots
    installed  a routine of a higher layer, installed at start-up: a row of gInstalledSlots
    table      a routine of the callback table itself (the execution system)
    later      no routine yet: the slot's stand-in reports and answers 53
routine is the C++ expression of the address for base and table slots,
&name when left out. '#' starts a comment. Slots that no line names have no
routine; the last slot holds the table itself.

Writes into OUTDIR (each file only when its text changes):
    GenCallbackBaseRows.inc       ZB_BASE_SLOT(slot, "name", (routine)) per base slot
    GenCallbackInstalledRows.inc  ZB_INSTALLED_SLOT(slot, "name") per installed slot
    GenCallbackSlotNames.inc      the name of every slot, nullptr for none
    GenCallbackTable.inc          the table's initialiser, one entry per slot:
                                  ZB_CB_EMPTY(slot), ZB_CB_ROUTINE(slot, (routine)),
                                  ZB_CB_LATER(slot) or ZB_CB_SELF(slot)
    GenCallbackSlotNumbers.h      a C enum of kSlot<Name> = slot, '::' as '_'
    ZBSlots.h                     ZB_SLOT_<Name> slot per assigned slot and
                                  ZB_CALLBACK_COUNT, for compiled code (plain C)
"""
import os
import re
import sys

TABLE_SIZE = 858
SELF_SLOT = TABLE_SIZE - 1
KINDS = ('base', 'installed', 'table', 'later')
NAME = re.compile(r'[A-Za-z_]\w*(::[A-Za-z_]\w*)*')


def fail(path, number, message):
    sys.stderr.write(f'{path}:{number}: {message}\n')
    sys.exit(1)


def balanced(text):
    depth = 0
    for c in text:
        depth += {'(': 1, ')': -1}.get(c, 0)
        if depth < 0:
            return False
    return depth == 0


def read_slots(path):
    slots = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 3)
            if len(fields) < 3:
                fail(path, number, 'expected: slot kind name [routine]')
            slot, kind, name = fields[:3]
            routine = fields[3] if len(fields) > 3 else None
            if not slot.isdigit() or int(slot) >= SELF_SLOT:
                fail(path, number, f'slot {slot} is not a number from 0 to {SELF_SLOT - 1}')
            slot = int(slot)
            if slots and slot <= slots[-1][0]:
                fail(path, number, f'slot {slot} does not follow slot {slots[-1][0]}')
            if kind not in KINDS:
                fail(path, number, f'kind {kind} is none of {", ".join(KINDS)}')
            if not NAME.fullmatch(name):
                fail(path, number, f'{name} is no routine name')
            if routine is not None and kind not in ('base', 'table'):
                fail(path, number, f'a {kind} slot names no routine')
            if kind in ('base', 'table'):
                if routine is None:
                    if '::' in name:
                        fail(path, number, f'{name} needs its routine written out')
                    routine = '&' + name
                if not balanced(routine):
                    fail(path, number, f'unbalanced parentheses in {routine}')
            for other in slots:
                if other[2] == name and not (kind == 'table' and other[1] == 'table' and other[3] == routine):
                    fail(path, number, f'{name} is slot {other[0]} already')
            slots.append((slot, kind, name, routine))
    return slots


def write(outdir, filename, lines):
    text = '// Generated from GenCallbackSlots.txt by gen-callback-table.py; do not edit.\n' + ''.join(
        line + '\n' for line in lines)
    path = os.path.join(outdir, filename)
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    slots = read_slots(sys.argv[1])
    outdir = sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    by_slot = {s[0]: s for s in slots}

    write(outdir, 'GenCallbackBaseRows.inc',
          [f'ZB_BASE_SLOT({s}, "{n}", ({r}))' for s, k, n, r in slots if k == 'base'])
    write(outdir, 'GenCallbackInstalledRows.inc',
          [f'ZB_INSTALLED_SLOT({s}, "{n}")' for s, k, n, r in slots if k == 'installed'])

    names, table = [], []
    for slot in range(TABLE_SIZE):
        row = by_slot.get(slot)
        names.append(f'"{row[2]}",' if row else 'nullptr,')
        if slot == SELF_SLOT:
            table.append(f'ZB_CB_SELF({slot})')
        elif row is None:
            table.append(f'ZB_CB_EMPTY({slot})')
        elif row[1] in ('base', 'table'):
            table.append(f'ZB_CB_ROUTINE({slot}, ({row[3]}))')
        else:
            table.append(f'ZB_CB_LATER({slot})')
    write(outdir, 'GenCallbackSlotNames.inc', names)
    write(outdir, 'GenCallbackTable.inc', table)

    # Each name at its first slot, '::' as '_'.
    first = {}
    for s, k, n, r in slots:
        first.setdefault(n.replace('::', '_'), s)
    write(outdir, 'GenCallbackSlotNumbers.h', [
        '// The slot numbers of the engine routines that compiled code calls through the',
        '// callback table; a name held by several slots is its first. The last slot holds',
        '// the table itself.',
        '#pragma once',
        '',
        'enum GenCallbackSlotNumber {',
        *[f'    kSlot{name} = {slot},' for name, slot in first.items()],
        f'    kSlotGenCallbacks = {SELF_SLOT},',
        f'    kGenCallbackSlotTotal = {TABLE_SIZE}',
        '};',
    ])
    write(outdir, 'ZBSlots.h', [
        '/* The slots of the callback table that compiled code calls, as',
        ' * ((signature)table->slot[ZB_SLOT_Name])(...); a name held by several slots',
        ' * is its first. */',
        '#ifndef ZB_SLOTS_H',
        '#define ZB_SLOTS_H',
        '',
        *[f'#define ZB_SLOT_{name} {slot}' for name, slot in first.items()],
        f'#define ZB_SLOT_GenCallbacks {SELF_SLOT}',
        f'#define ZB_CALLBACK_COUNT {TABLE_SIZE}',
        '',
        '#endif',
    ])


if __name__ == '__main__':
    main()
