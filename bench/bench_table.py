#!/usr/bin/python3
"""Folds the JSON results of the benchmark programs into one table.

Benchmarks are named "operation|size|type|threads|side"; the side "ours" is our library, every
other side a reference of the same operation, size, type and thread count. One row per
reference: our time, the reference's time and the ratio ours / reference (below 1: faster).
Two more columns tell how our side used the threads: "ours/1 thread" is our time over our own
time on one thread (above 1: slower on all cores than on one), "ours CPU/wall" the process's
processor time over the wall-clock time of our run (about 1: it ran on the calling thread, so
its all-core and one-thread times differ only as two runs of the same code do).
"""
import json
import os
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(bench):
    return bench["real_time"] * UNIT_SECONDS[bench.get("time_unit", "ns")]


def busy(bench):
    """Processor time over wall-clock time; None where the run reports no processor time."""
    real, cpu = bench.get("real_time"), bench.get("cpu_time")
    return cpu / real if real and cpu is not None else None


def time_text(t):
    if t >= 1.0:
        return f"{t:.3g} s"
    if t >= 1e-3:
        return f"{t * 1e3:.3g} ms"
    return f"{t * 1e6:.3g} us"


def registered_order(benchmarks):
    """The results in the order the program registered its benchmarks: repeated runs come in a
    random order (scripts/bench), and the table keeps each case's rows together."""
    return sorted(benchmarks, key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))


def load(paths):
    """(operation, size, type, threads, program) -> {side: (seconds, busy)} of each side's
    fastest run, in the order the programs registered them.

    A side pairs only with our time from its own program (by file name, so the results of
    another run of the same program join it): two programs may time different work under one
    operation name (zeros counted in one, a value in the other)."""
    cases = {}
    for path in paths:
        try:
            with open(path) as f:
                benchmarks = json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            print(f"bench_table: skipping {path}: {e}", file=sys.stderr)
            continue
        for bench in registered_order(benchmarks):
            if bench.get("run_type", "iteration") != "iteration" or bench.get("error_occurred"):
                continue
            parts = bench["name"].split("|")
            if len(parts) != 5:
                continue
            operation, size, type_, threads, side = parts
            side = side.split("/")[0]  # Google Benchmark appends "/real_time"
            # Of repeated runs the fastest: a run the host interrupted only ever takes longer.
            sides = cases.setdefault((operation, size, type_, threads, os.path.basename(path)), {})
            if side not in sides or seconds(bench) < sides[side][0]:
                sides[side] = (seconds(bench), busy(bench))
    return cases


def rows(cases):
    for (operation, size, type_, threads, program), sides in cases.items():
        ours, ours_busy = sides.get("ours", (None, None))
        one = cases.get((operation, size, type_, "1", program), {}).get("ours", (None, None))[0]
        vs_one = f"{ours / one:.2f}" if threads != "1" and ours is not None and one else "-"
        busy_text = f"{ours_busy:.1f}" if ours_busy is not None else "-"
        for name, (ref, _) in sides.items():
            if name == "ours":
                continue
            ratio = f"{ours / ref:.2f}" if ours is not None and ref > 0 else "-"
            yield [operation, "-" if size == "0x0" else size, type_, threads,
                   time_text(ours) if ours is not None else "-", name, time_text(ref), ratio, vs_one, busy_text]


def slower_on_all_cores(table, margin=1.1):
    """Our all-core rows more than `margin` times our one-thread time, each case once, and how
    many of them ran on the calling thread (CPU/wall below 1.5)."""
    seen = {}
    for r in table:
        if r[8] != "-" and float(r[8]) > margin:
            seen[tuple(r[:5])] = r[9] != "-" and float(r[9]) < 1.5
    return len(seen), sum(seen.values())


def main(paths):
    header = ["operation", "size", "type", "threads", "ours", "reference", "reference time", "ours/ref",
              "ours/1 thread", "ours CPU/wall"]
    table = list(rows(load(paths)))
    if not table:
        print("bench_table: no results", file=sys.stderr)
        return 1
    widths = [max(len(r[i]) for r in [header] + table) for i in range(len(header))]
    right = {3, 4, 6, 7, 8, 9}

    def line(cells):
        return "| " + " | ".join(c.rjust(w) if i in right else c.ljust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"

    print(line(header))
    print("|" + "|".join(("-" * (w + 1) + ":") if i in right else ("-" * (w + 2))
                         for i, w in enumerate(widths)) + "|")
    for r in table:
        print(line(r))
    slower, serial = slower_on_all_cores(table)
    print()
    print(f"{slower} of our all-core rows take more than 1.1 times their one-thread time; "
          f"{serial} of them ran on the calling thread (CPU/wall below 1.5): their two times are two runs of one code.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
