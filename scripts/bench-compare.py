#!/usr/bin/env python3
"""Runs two builds of the benchmark program in turn (A B A B ...), pinned to the same cores, and
prints for each benchmark the median over the rounds of each side and the ratio of the medians.

    scripts/bench-compare.py BEFORE_BENCH AFTER_BENCH FILTER [--rounds 5] [--cores 12]

BEFORE_BENCH and AFTER_BENCH are blacklight_bench programs (for example a build of the base commit
in another worktree and this tree's build/release/bench/blacklight_bench); FILTER is a Google
Benchmark filter. Each round runs each program once over the filter; the figure of a benchmark is
its time per iteration (the manual time where the benchmark sets one), in microseconds.
"""
import argparse
import json
import statistics
import subprocess
import sys

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def run(program, bench_filter, cores):
    out = subprocess.run(
        ["taskset", "-c", cores, program, "--benchmark_filter=" + bench_filter, "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    figures = {}
    for bench in json.loads(out)["benchmarks"]:
        if bench.get("run_type") != "iteration" or bench.get("error_occurred"):
            continue
        figures[bench["name"]] = bench["real_time"] * UNIT_TO_US[bench["time_unit"]]
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("filter")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cores", default="12")
    args = parser.parse_args()
    before, after = {}, {}
    for round_index in range(args.rounds):
        for program, sink in ((args.before, before), (args.after, after)):
            for name, value in run(program, args.filter, args.cores).items():
                sink.setdefault(name, []).append(value)
        print(f"round {round_index + 1} of {args.rounds} done", file=sys.stderr)
    print(f"{'benchmark':60} {'before us':>12} {'after us':>12} {'before/after':>13}")
    for name in sorted(set(before) | set(after), key=lambda n: list(after).index(n) if n in after else 1e9):
        b = statistics.median(before[name]) if name in before else None
        a = statistics.median(after[name]) if name in after else None
        ratio = f"{b / a:13.2f}" if a and b else f"{'-':>13}"
        print(f"{name:60} {b if b is not None else float('nan'):12.3f} {a if a is not None else float('nan'):12.3f} {ratio}")


if __name__ == "__main__":
    main()
