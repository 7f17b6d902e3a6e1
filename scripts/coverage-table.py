#!/usr/bin/env python3
"""Prints the line coverage of a fuzz target's modules from an lcov export on
standard input, leaving out the lines named unreachable; writes the figure of
the whole target (its last row) to standard error.
  coverage-table.py TARGET ROOT "MODULE..." "UNREACHABLE-LINES"
UNREACHABLE-LINES: one "file:first-last why" or "file:line why" a line."""
import os
import sys


def unreachable_lines(text):
    skipped = {}
    for entry in text.splitlines():
        entry = entry.strip()
        if not entry:
            continue
        where = entry.split()[0]
        name, _, span = where.rpartition(":")
        first, _, last = span.partition("-")
        skipped.setdefault(name, set()).update(range(int(first), int(last or first) + 1))
    return skipped


def line_counts(stream, root):
    counts, name = {}, None
    for line in stream:
        line = line.strip()
        if line.startswith("SF:"):
            name = os.path.relpath(os.path.normpath(line[3:]), root)
            counts.setdefault(name, {})
        elif line.startswith("DA:") and name:
            number, hits = line[3:].split(",")[:2]
            counts[name][int(number)] = counts[name].get(int(number), 0) + int(hits)
    return counts


def main():
    target, root, wanted, skipped = sys.argv[1], sys.argv[2], sys.argv[3].split(), unreachable_lines(sys.argv[4])
    counts = line_counts(sys.stdin, root)
    rows = []
    for name in wanted:
        lines = {n: h for n, h in counts.get(name, {}).items() if n not in skipped.get(name, set())}
        rows.append((name, len(lines), sum(1 for h in lines.values() if h > 0)))
    if len(rows) > 1:
        rows.append(("(together)", sum(r[1] for r in rows), sum(r[2] for r in rows)))
    for name, count, covered in rows:
        print("%-22s %-46s %7d %7d %6.1f%%" % (target, name, count, covered, 100.0 * covered / max(count, 1)))
    print("%.1f" % (100.0 * rows[-1][2] / max(rows[-1][1], 1)), file=sys.stderr)


main()
