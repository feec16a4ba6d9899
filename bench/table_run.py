#!/usr/bin/env python3
"""Whole-process time, peak memory and time to the first record of a long
table run: a generated screen of PLATES plates of 1536 wells (512 lines a
plate, about 1 million lines for 2000), three compounds at seven doses each,
run with --method nonlinear --model hill4 --format jsonl --threads 2 and the
bootstrap intervals.

    python3 bench/table_run.py build/dev/cli/milvastrin-cli [PLATES] [extra options]

Goal for 2000 plates on a 2-core machine: under 5 minutes, peak memory under
200 MB, the first record within 2 seconds. For a side-by-side figure the same
run is timed over the table's first tenth, so the ratio says whether time
grows in proportion to the plates.
"""

import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCREEN_ARGS = [
    "--columns", "plate=BARCODE,well=POSITION,value=INTENSITY,type=TAG,name=DRUG_ID,dose=CONC",
    "--types", "cells=NC-1,medium=B,compound=L*", "--plate-size", "1536", "--units", "uM",
]
RUN_ARGS = ["--method", "nonlinear", "--model", "hill4", "--format", "jsonl", "--threads", "2",
            "--seed", "1"]


def measure(cli, table, extra):
    """Wall time, time to the first record, records and peak RSS (MB) of one run."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    before, cpu_before = usage.ru_maxrss, usage.ru_utime + usage.ru_stime
    start = time.monotonic()
    first = None
    records = 0
    with subprocess.Popen([cli, "--table", table] + SCREEN_ARGS + RUN_ARGS + extra,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
        for line in process.stdout:
            if first is None:
                first = time.monotonic() - start
            records += 1
        err = process.stderr.read().decode()
        status = process.wait()
    wall = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    peak, cpu = usage.ru_maxrss, usage.ru_utime + usage.ru_stime - cpu_before
    if status not in (0, 1):
        sys.exit("run failed (%d): %s" % (status, err))
    # ru_maxrss of the children is the largest child's so far: runs go from
    # small to large, so the value is this run's.
    return wall, cpu, first, records, max(peak, before) / 1024.0


def main(argv):
    if not argv:
        sys.exit(__doc__)
    cli = argv[0]
    plates = int(argv[1]) if len(argv) > 1 else 2000
    extra = argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        small = os.path.join(folder, "small.csv")
        large = os.path.join(folder, "large.csv")
        maker = str(ROOT / "examples" / "tools" / "make_table_examples.py")
        subprocess.run([sys.executable, maker, "--screen", str(max(1, plates // 10)), small],
                       check=True)
        subprocess.run([sys.executable, maker, "--screen", str(plates), large], check=True)
        with open(large) as table:
            lines = sum(1 for _ in table) - 1
        size = os.path.getsize(large) / 1e6
        print("table: %d plates, %d lines, %.1f MB" % (plates, lines, size))
        for name, table, count in (("tenth", small, max(1, plates // 10)), ("whole", large, plates)):
            wall, cpu, first, records, peak = measure(cli, table, extra)
            print("%s: %d plates, %d records, wall %.1f s (%.3f s a plate), CPU %.1f s "
                  "(%.3f s a plate), first record after %.2f s, peak memory %.0f MB"
                  % (name, count, records, wall, wall / count, cpu, cpu / count,
                     first or float("nan"), peak))
        print("load average while measured: %.1f (2 cores: wall time is CPU time / 2 only on an "
              "idle machine)" % os.getloadavg()[0])


if __name__ == "__main__":
    main(sys.argv[1:])
