#!/usr/bin/env python3
"""A/B of two benchmark binaries on a shared, noisy machine: runs them in turn, round after
round, so both meet the same swings, and prints each benchmark's median time per binary and
the ratio. Usage: ab.py [--rounds N] [--filter REGEX] A B [extra benchmark arguments]"""
import argparse
import json
import statistics
import subprocess
import sys


def run(binary, benchmark_filter, extra):
    output = subprocess.run([binary, f"--benchmark_filter={benchmark_filter}", "--benchmark_format=json", *extra],
                            check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["real_time"] for b in json.loads(output)["benchmarks"] if b.get("run_type") == "iteration"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--filter", default=".")
    parser.add_argument("a")
    parser.add_argument("b")
    arguments, extra = parser.parse_known_args()

    times = {arguments.a: {}, arguments.b: {}}
    for r in range(arguments.rounds):
        # Alternate which binary goes first, so neither always follows the other.
        order = [arguments.a, arguments.b] if r % 2 == 0 else [arguments.b, arguments.a]
        for binary in order:
            for name, t in run(binary, arguments.filter, extra).items():
                times[binary].setdefault(name, []).append(t)
        print(f"round {r + 1} of {arguments.rounds} done", file=sys.stderr)

    print(f"{'benchmark':48} {'A median':>12} {'B median':>12} {'B / A':>8}")
    for name in times[arguments.a]:
        if name not in times[arguments.b]:
            continue
        a = statistics.median(times[arguments.a][name])
        b = statistics.median(times[arguments.b][name])
        print(f"{name:48} {a:12.4g} {b:12.4g} {b / a:8.3f}")


if __name__ == "__main__":
    main()
