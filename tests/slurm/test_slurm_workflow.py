# The workflow on a private one-node Slurm cluster (tools/test-slurm-cluster.sh,
# started by the test command) through workflow/profiles/slurm: 20 plates,
# one of them unusable, in chunks submitted with sbatch.

import json
import os
import pathlib
import re
import shutil
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
TOOL = os.environ.get("MILVASTRIN_CLI")
SNAKEMAKE = os.environ.get("SNAKEMAKE", "snakemake")
ARGS = ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
        "--compound", "C=Etoposide@1000; 100; 10; 1", "--method", "linear", "--seed", "1"]


@pytest.fixture(scope="module")
def cluster():
    if not TOOL or not os.environ.get("SLURM_CONF"):
        pytest.fail("needs MILVASTRIN_CLI and SLURM_CONF of the test cluster "
                    "(tools/test-slurm-cluster.sh)")
    finished = subprocess.run(["sinfo", "--noheader", "--format=%a %t"], capture_output=True,
                              text=True)
    assert finished.returncode == 0 and finished.stdout.split() == ["up", "idle"], \
        finished.stdout + finished.stderr


def tool_csv(*args):
    finished = subprocess.run([TOOL, *map(str, args), "--format", "csv"], capture_output=True)
    return finished.returncode, finished.stdout.decode()


def run_workflow(folder, config):
    """Runs the workflow through the Slurm profile; returns {rule: jobs run}."""
    (folder / "config.yaml").write_text(json.dumps({**config, "cli": TOOL}))
    # The scheduler's tools and Snakemake's Slurm support read USER.
    env = {**os.environ, "USER": os.environ.get("USER") or subprocess.run(
        ["id", "-un"], capture_output=True, text=True).stdout.strip()}
    finished = subprocess.run(
        [SNAKEMAKE, "-s", SOURCE / "workflow" / "Snakefile", "--profile",
         SOURCE / "workflow" / "profiles" / "slurm", "--configfile", folder / "config.yaml",
         "--directory", folder, "--jobs", "4", "--max-status-checks-per-second", "10"],
        capture_output=True, text=True, env=env)
    assert finished.returncode == 0, finished.stdout + finished.stderr
    jobs = {}
    for line in finished.stderr.splitlines():
        found = re.fullmatch(r"(?:local)?(?:rule|checkpoint) (\w+):", line.strip())
        if found:
            jobs[found.group(1)] = jobs.get(found.group(1), 0) + 1
    # Chunks go to the cluster: their jobs have Slurm ids.
    submitted = re.findall(r"with external jobid '(\d+)'", finished.stderr)
    assert len(submitted) == jobs.get("chunk", 0), finished.stderr
    return jobs


def test_the_workflow_on_a_slurm_cluster(cluster, tmp_path):
    plates = []
    for i in range(20):
        plate = tmp_path / "plates" / ("plate_%02d.txt" % i)
        plate.parent.mkdir(exist_ok=True)
        source = "tests/cli/data/genesis_without_data.txt" if i == 7 else \
            "examples/genesis_export.txt"
        shutil.copyfile(SOURCE / source, plate)
        plates.append(plate)
    out = tmp_path / "out"
    config = {"plates": [str(p) for p in plates], "cli_args": ARGS, "outdir": str(out),
              "chunk_plates": 10}

    assert run_workflow(tmp_path, config) == {"chunk": 2, "results_jsonl": 1,
                                              "results_csv": 1, "pooled": 1, "all": 1}
    status, expected = tool_csv(*ARGS, *plates)
    assert status == 2  # the broken plate
    assert (out / "results.csv").read_bytes().decode() == expected
    broken = [line for line in expected.splitlines() if "plate_07" in line]
    assert len(broken) == 1 and "error: " in broken[0]

    assert run_workflow(tmp_path, config) == {}

    nanomolar = {**config, "cli_args": ARGS + ["--units", "nM"]}
    assert run_workflow(tmp_path, nanomolar) == {"chunk": 2, "results_jsonl": 1,
                                                 "results_csv": 1, "pooled": 1, "all": 1}
    assert (out / "results.csv").read_bytes().decode() == \
        tool_csv(*ARGS, "--units", "nM", *plates)[1]
