#!/usr/bin/env python3
"""The benchmarks' results against their goals.

bench-table.py --checks-only OUT.json...: fails when a benchmark's own check of what it timed failed.
bench-table.py --goals GOALS [--filter RE] OUT.json...: also prints one line per goal of GOALS (the
median of the counter over every output that holds the benchmark) and fails when a goal is missed or
its benchmark is in none of the outputs. A goal's benchmark is a regular expression that must match a
whole name; every benchmark it matches is judged. GOALS holds lines of
    BENCHMARK COUNTER GOAL WHAT...
where GOAL is <=X or >=X; '#' starts a comment.
"""
import argparse
import json
import re
import statistics
import sys


def load(paths):
    runs = {}
    failed = []
    for path in paths:
        with open(path) as f:
            text = f.read()
        # A program none of whose benchmarks the filter matched writes nothing.
        if not text.strip():
            continue
        for b in json.loads(text).get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            name = b["name"]
            if b.get("error_occurred"):
                failed.append(f"{name}: {b.get('error_message', 'failed')}")
                continue
            runs.setdefault(name, []).append(b)
    return runs, failed


def goals(path):
    rows = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 3)
            m = re.fullmatch(r"(<=|>=)([0-9.]+)", fields[2]) if len(fields) >= 3 else None
            if not m:
                sys.exit(f"{path}:{number}: expected BENCHMARK COUNTER <=X|>=X WHAT")
            rows.append((fields[0], fields[1], m.group(1), float(m.group(2)), fields[3] if len(fields) > 3 else ""))
    return rows


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--checks-only", action="store_true")
    p.add_argument("--goals")
    p.add_argument("--filter", default=".")
    p.add_argument("outputs", nargs="+")
    a = p.parse_args()
    runs, failed = load(a.outputs)
    bad = False
    for f in failed:
        print(f"check failed: {f}")
        bad = True
    if a.checks_only:
        print(f"{len(runs)} benchmarks ran, {len(failed)} failed their checks")
        return 1 if bad else 0
    rows = goals(a.goals)
    width = max([len("benchmark")] + [len(n) for n in runs] + [len(r[0]) for r in rows])
    print(f"{'benchmark':<{width}} {'counter':<24} {'value':>9} {'goal':>7}  result")
    for pattern, counter, op, limit, what in rows:
        names = [n for n in runs if re.fullmatch(pattern, n)]
        if not names:
            # With a filter, goals of the benchmarks it left out are not judged.
            if a.filter == ".":
                print(f"{pattern:<{width}} {counter:<24} {'-':>9} {op + str(limit):>7}  did not run")
                bad = True
            continue
        for name in sorted(names):
            values = [b[counter] for b in runs[name] if counter in b]
            if not values:
                print(f"{name:<{width}} {counter:<24} {'-':>9} {op + str(limit):>7}  no such counter")
                bad = True
                continue
            value = statistics.median(values)
            met = value <= limit if op == "<=" else value >= limit
            bad |= not met
            print(f"{name:<{width}} {counter:<24} {value:>9.3f} {op + str(limit):>7}  {'met' if met else 'missed'}"
                  f"  {what}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
