# The Snakemake workflow on example plates, one of them unusable and one whose
# run stops, against the command-line tool on the same plates.

import json
import os
import pathlib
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
    config_file = folder / "config.yaml"
    config_file.write_text(json.dumps({**config, "cli": TOOL}))
    finished = subprocess.run(
        [SNAKEMAKE, "-s", SOURCE / "workflow" / "Snakefile", "--cores", "2", "--configfile",
         config_file, "--directory", folder, *targets], capture_output=True, text=True)
    assert finished.returncode == 0, finished.stdout + finished.stderr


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
    run_workflow(folder, {"plates": [str(p) for p in plates], "cli_args": ARGS,
                          "outdir": str(out), "reports": True})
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
    record = json.loads((out / "plates" / "genesis_export.json").read_text())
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
