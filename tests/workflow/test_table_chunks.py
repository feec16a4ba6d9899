# Long tables in the workflow, split into chunks of whole plates with one job
# each, against one --table run of the tool over the same tables.

import json
import subprocess

from test_snakefile import EXAMPLES, SNAKEMAKE, SOURCE, TOOL, run_workflow, tool

CLI_ARGS = ["--method", "linear", "--seed", "1"]
PLATE_ARGS = ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
              "--csv-line", "2", "--csv-start", "2"]
TABLE_ARGS = ["--columns", "plate=BARCODE,well=POSITION,value=INTENSITY,type=TAG,name=DRUG,dose=CONC",
              "--types", "cells=NC-1,medium=B,compound=L*", "--plate-size", "96"]
DRUGS = {"P1": ["Cisplatin", 'Cis; "B"'], "P2": ["Cisplatin", "Eto"], "P3": ["Eto"],
         "P4": ['Cis; "B"'], "P5": ["Cisplatin"], "S1": ["Eto"]}


def plate_lines(plate, twice=False):
    """A 96-well plate in a screen's words: positions, counts with decimal
    commas, quoted names holding the delimiter and a quote."""
    lines = ["%s;%d;7;NC-1;NA;NA;%s" % (plate, p, "2309%d,5" % p) for p in (1, 2, 3)]
    lines += ["%s;%d;7;B;;;81%d" % (plate, p, p) for p in (4, 5, 6)]
    lines.append("%s;7;7;UN-USED;;;0" % plate)
    for row, drug in enumerate(DRUGS[plate]):
        for d, dose in enumerate(["100", "10", "1", "0.1"]):
            reading = 800 + 22000 / (1 + float(dose) / (3 + row))
            for column in (1, 2):
                position = 12 * (row + 1) + 2 * d + column
                lines.append('%s;%d;7;L%d-D%d-S;"%s";%s;%s' % (
                    plate, position, row + 1, d + 1, drug.replace('"', '""'), dose,
                    ("%.2f" % (reading + 37 * column)).replace(".", ",")))
    if twice:
        lines.append(lines[-1])
    return lines


def write_table(path, plates, order=None):
    lines = [line for plate in plates for line in plate_lines(plate, twice=plate == "P3")]
    if order:
        lines = order(lines)
    path.write_bytes(("\ufeffBARCODE;POSITION;SCAN_ID;TAG;DRUG;CONC;INTENSITY\r\n" +
                      "".join(line + "\r\n" for line in lines)).encode())
    return path


def records(text):
    return [json.loads(line) for line in text.splitlines()]


def test_table_chunks_give_the_records_csv_and_pool_of_one_run(tmp_path):
    screen = write_table(tmp_path / "screen.csv", ["P1", "P2", "P3", "P4", "P5"])
    second = write_table(tmp_path / "second.csv", ["S1"])
    plate = EXAMPLES / "genesis_export.txt"
    out = tmp_path / "out"
    config = {"plates": [str(plate)], "tables": [str(screen), str(second)],
              "cli_args": CLI_ARGS, "plate_args": PLATE_ARGS, "table_args": TABLE_ARGS,
              "outdir": str(out), "chunk_plates": 2}
    jobs = run_workflow(tmp_path, config)
    assert (jobs["chunk"], jobs["split_table"], jobs["table_chunk"]) == (1, 2, 4)

    tables = ["--table", screen, "--table", second]
    status, expected = tool(*CLI_ARGS, *TABLE_ARGS, *tables, "--format", "jsonl")
    assert status == 2  # P3 lists a well twice
    _, plate_record = tool(*CLI_ARGS, *PLATE_ARGS, "--format", "jsonl", plate)
    got = records((out / "results.jsonl").read_text())
    assert got == records(plate_record) + records(expected)
    # The broken plate's error names the table and its lines, not a chunk's.
    assert got[3]["error"].startswith(str(screen) + ', plate "P3", line 63, well B8: listed twice (first on line 62)')
    assert [r.get("plate") for r in got] == [None, "P1", "P2", "P3", "P4", "P5", "S1"]

    _, csv = tool(*CLI_ARGS, *TABLE_ARGS, *tables, "--format", "csv")
    assert (out / "tables.csv").read_bytes().decode() == csv
    reference = tmp_path / "reference.jsonl"
    reference.write_text(plate_record + expected)
    _, pooled = tool("pool", "--format", "csv", reference)
    assert (out / "pooled.csv").read_bytes().decode() == pooled
    assert "Cis; \"\"B\"\"" in pooled and "Cisplatin" in pooled

    assert run_workflow(tmp_path, config) == {}
    # A changed table splits and runs again, the plate file's chunk does not.
    write_table(screen, ["P1", "P2", "P4"])
    again = run_workflow(tmp_path, config)
    assert "chunk" not in again and (again["split_table"], again["table_chunk"]) == (1, 2)


def test_an_unsorted_table_needs_unsorted_in_table_args(tmp_path):
    # Every plate's lines in turn: each plate comes back after the others.
    spread = write_table(tmp_path / "spread.csv", ["P1", "P2", "P4", "P5"],
                         order=lambda lines: sorted(lines, key=lambda line: line.split(";")[1]))
    out = tmp_path / "out"
    config = {"tables": [str(spread)], "cli_args": CLI_ARGS, "table_args": TABLE_ARGS,
              "outdir": str(out), "chunk_plates": 3}
    config_file = tmp_path / "config.yaml"
    config_file.write_text(json.dumps({**config, "cli": TOOL}))
    failed = subprocess.run(
        [SNAKEMAKE, "-s", SOURCE / "workflow" / "Snakefile", "--cores", "2", "--configfile",
         config_file, "--directory", tmp_path], capture_output=True, text=True)
    assert failed.returncode != 0
    assert 'plate "P1" comes back after other plates' in failed.stderr

    unsorted = TABLE_ARGS + ["--unsorted"]
    jobs = run_workflow(tmp_path, {**config, "table_args": unsorted})
    assert (jobs["split_table"], jobs["table_chunk"]) == (1, 2)
    _, expected = tool(*CLI_ARGS, *unsorted, "--table", spread, "--format", "jsonl")
    assert records((out / "results.jsonl").read_text()) == records(expected)
    assert [r["plate"] for r in records(expected)] == ["P1", "P2", "P4", "P5"]
