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

import json
import os
import pathlib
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
    """Wall time, CPU time, time to the first record, records, records with
    a bootstrap interval and peak RSS (MB) of one run of the tool."""
    start = time.monotonic()
    first = None
    records = intervals = 0
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen([cli, "--table", table] + SCREEN_ARGS + RUN_ARGS + extra,
                                   stdout=subprocess.PIPE, stderr=err)
        for line in process.stdout:
            if first is None:
                first = time.monotonic() - start
            records += 1
            record = json.loads(line)
            intervals += any(c.get("ci_low") is not None for c in record.get("compounds", []))
        # The tool's own figures, not those of every child so far (the
        # table's generator is one too).
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        message = err.read().decode()
    if process.returncode not in (0, 1):
        sys.exit("run failed (%d): %s" % (process.returncode, message))
    return (wall, usage.ru_utime + usage.ru_stime, first, records, intervals,
            usage.ru_maxrss / 1024.0)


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
            wall, cpu, first, records, intervals, peak = measure(cli, table, extra)
            print("%s: %d plates, %d records (%d with bootstrap intervals), wall %.1f s "
                  "(%.3f s a plate), CPU %.1f s (%.3f s a plate), first record after %.2f s, "
                  "peak memory %.0f MB"
                  % (name, count, records, intervals, wall, wall / count, cpu, cpu / count,
                     first or float("nan"), peak))
        print("load average while measured: %.1f (2 cores: wall time is CPU time / 2 only on an "
              "idle machine)" % os.getloadavg()[0])


if __name__ == "__main__":
    main(sys.argv[1:])
