# The Snakemake workflow on example plates, one of them unusable and one whose
# run stops, against the command-line tool on the same plates.

import csv
import json
import os
import pathlib
import re
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
TOOL = os.environ.get("MILVASTRIN_CLI")
SNAKEMAKE = os.environ.get("SNAKEMAKE", "snakemake")
ARGS = ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
        "--compound", "C=Etoposide@1000; 100; 10; 1", "--method", "linear",
        "--csv-line", "2", "--csv-start", "2", "--seed", "1"]


@pytest.fixture(autouse=True, scope="module")
def needs_the_tool():
    if not TOOL:
        pytest.fail("MILVASTRIN_CLI must name the milvastrin-cli the workflow runs")


def tool(*args):
    finished = subprocess.run([TOOL, *map(str, args)], capture_output=True)
    return finished.returncode, finished.stdout.decode()


def run_workflow(folder, config, *targets):
    """Runs the workflow; returns the jobs it ran, by rule."""
    config_file = folder / "config.yaml"
    config_file.write_text(json.dumps({**config, "cli": TOOL}))
    finished = subprocess.run(
        [SNAKEMAKE, "-s", SOURCE / "workflow" / "Snakefile", "--cores", "2", "--configfile",
         config_file, "--directory", folder, *targets], capture_output=True, text=True)
    assert finished.returncode == 0, finished.stdout + finished.stderr
    return jobs_run(finished.stderr)


def jobs_run(log):
    """{rule: count} of the jobs Snakemake started, from its log."""
    jobs = {}
    for line in log.splitlines():
        found = re.fullmatch(r"(?:local)?(?:rule|checkpoint) (\w+):", line.strip())
        if found:
            jobs[found.group(1)] = jobs.get(found.group(1), 0) + 1
    return jobs


@pytest.fixture(scope="module")
def workflow(tmp_path_factory):
    folder = tmp_path_factory.mktemp("workflow")
    # Equal controls of cells and medium: the run stops at its first inhibition.
    stopped = folder / "stopped_plate.csv"
    stopped.write_text("plate whose controls are equal\n" + "".join(
        "%s;%s\n" % (row, ";".join(["0.5"] * 12 if row == "H" else ["0.3"] * 12))
        for row in "ABCDEFGH"))
    plates = [EXAMPLES / "genesis_export.txt", stopped, EXAMPLES / "plate_with_title.csv",
              SOURCE / "tests" / "cli" / "data" / "genesis_without_data.txt",
              EXAMPLES / "procedure_summary.txt"]
    out = folder / "out"
    jobs = run_workflow(folder, {"plates": [str(p) for p in plates], "cli_args": ARGS,
                                 "outdir": str(out), "reports": True, "chunk_plates": 2})
    # Three chunks, one tool call each, and a report per completed plate.
    assert jobs["chunk"] == 3 and jobs["report"] == 3
    return plates, out


def test_results_csv_is_the_tools_csv_of_the_plates(workflow):
    plates, out = workflow
    status, expected = tool(*ARGS, "--format", "csv", *plates)
    assert status == 2  # one unusable file
    assert (out / "results.csv").read_bytes().decode() == expected
    # The stopped run and the unusable file have their lines with the error.
    assert sum("error: " in line for line in expected.splitlines()) == 2


def test_every_plate_keeps_its_record(workflow):
    plates, out = workflow
    records = [json.loads(line) for line in (out / "results.jsonl").read_text().splitlines()]
    assert [r["file"] for r in records] == [str(p) for p in plates]
    assert [r["completed"] for r in records] == [True, False, True, False, True]
    for plate, record in zip(plates, records):
        assert record == json.loads(tool(*ARGS, "--format", "jsonl", plate)[1])
    assert "Division by zero" in records[1]["error"]
    assert records[3]["error"]
    assert sorted(p.name for p in (out / "reports").iterdir()) == [
        "genesis_export.pdf", "plate_with_title.pdf", "procedure_summary.pdf"]


def test_pooled_csv_is_the_tools_pooled_table(workflow):
    plates, out = workflow
    _, batch = tool(*ARGS, "--format", "csv", "--pool", *plates)
    pooled = batch.split("\r\n\r\n", 1)[1]
    assert (out / "pooled.csv").read_bytes().decode() == pooled


def test_without_a_seed_the_csv_shows_the_json_interval(tmp_path):
    out = tmp_path / "out"
    args = [arg for arg in ARGS if arg not in ("--seed", "1")]
    run_workflow(tmp_path, {"plates": str(EXAMPLES / "genesis_*.txt"), "cli_args": args,
                            "outdir": str(out)}, str(out / "results.csv"))
    record = json.loads((out / "chunks" / "0.jsonl").read_text())
    lines = (out / "results.csv").read_text().splitlines()
    header = lines[0].split(",")
    rows = [dict(zip(header, line.split(","))) for line in lines[1:]]
    assert [row["seed"] for row in rows] == [str(record["settings"]["seed"])] * 2
    for row, compound in zip(rows, record["compounds"]):
        assert (float(row["ci_low"]), float(row["ci_high"])) == \
            (compound["ci_low"], compound["ci_high"])


def test_a_plate_map_in_cli_args_gives_the_tools_csv(tmp_path):
    # The per-dose columns of a map follow the messages: an unusable plate's
    # line keeps its error under "messages".
    args = ["--layout", EXAMPLES / "plate96_10doses_duplicate.map.csv", "--method", "two-point",
            "--seed", "1"]
    plates = [EXAMPLES / "plate96_10doses_duplicate.txt",
              SOURCE / "tests" / "cli" / "data" / "genesis_without_data.txt"]
    out = tmp_path / "out"
    run_workflow(tmp_path, {"plates": [str(p) for p in plates], "cli_args": [str(a) for a in args],
                            "outdir": str(out)}, str(out / "results.csv"))
    status, expected = tool(*args, "--format", "csv", *plates)
    assert status == 2
    assert "dose_10" in expected.splitlines()[0]
    assert (out / "results.csv").read_bytes().decode() == expected


def test_a_rerun_does_only_what_a_change_affects(tmp_path):
    plates = [EXAMPLES / "genesis_export.txt", EXAMPLES / "procedure_summary.txt",
              EXAMPLES / "plate_with_title.csv"]
    config = {"plates": [str(p) for p in plates], "cli_args": ARGS, "outdir": str(tmp_path / "out"),
              "chunk_plates": 2}
    first = run_workflow(tmp_path, config)
    assert first["chunk"] == 2 and "report" not in first
    assert run_workflow(tmp_path, config) == {}
    # The pool's options rerun the pool only; the tool's options every chunk.
    assert run_workflow(tmp_path, {**config, "pool_args": ["--pool-include-extrapolated"]}) == \
        {"pooled": 1, "all": 1}
    changed = run_workflow(tmp_path, {**config, "pool_args": ["--pool-include-extrapolated"],
                                      "cli_args": ARGS + ["--units", "nM"]})
    assert changed["chunk"] == 2 and changed["pooled"] == 1
    # Reports are outputs of their own: asking for them runs those only.
    with_reports = run_workflow(tmp_path, {**config, "pool_args": ["--pool-include-extrapolated"],
                                           "cli_args": ARGS + ["--units", "nM"], "reports": True})
    assert with_reports == {"report": 3, "all": 1}


def test_csv_file_is_the_csv_of_the_same_runs(tmp_path):
    plates = [EXAMPLES / "genesis_export.txt", SOURCE / "tests" / "cli" / "data" / "bad_wells.csv",
              EXAMPLES / "procedure_summary.txt"]
    status, _ = tool(*ARGS, "--format", "jsonl", "--csv-file", tmp_path / "runs.csv", *plates)
    assert status == 2
    assert (tmp_path / "runs.csv").read_bytes().decode() == tool(*ARGS, "--format", "csv",
                                                                 *plates)[1]
    # Without a seed each plate's CSV lines carry the seed its record drew.
    args = [arg for arg in ARGS if arg not in ("--seed", "1")]
    _, jsonl = tool(*args, "--format", "jsonl", "--csv-file", tmp_path / "drawn.csv", *plates)
    seeds = [json.loads(line)["settings"]["seed"] for line in jsonl.splitlines()]
    with open(tmp_path / "drawn.csv", newline="") as text:
        rows = list(csv.DictReader(text))
    assert {row["seed"] for row in rows if row["file"] == str(plates[0])} == {str(seeds[0])}
    assert {row["seed"] for row in rows if row["file"] == str(plates[2])} == {str(seeds[2])}
