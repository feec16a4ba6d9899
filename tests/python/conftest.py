import json
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
CLI_DATA = SOURCE / "tests" / "cli" / "data"


@pytest.fixture(scope="session")
def cli():
    """Runs the command-line tool built next to the module; returns (status, stdout, stderr)."""
    tool = os.environ.get("MILVASTRIN_CLI")
    if not tool:
        pytest.fail("MILVASTRIN_CLI must name the milvastrin-cli to compare with")

    def run(*args):
        # Bytes decoded by hand: the CSV's CR LF line ends stay.
        finished = subprocess.run([tool, *map(str, args)], capture_output=True)
        return finished.returncode, finished.stdout.decode(), finished.stderr.decode()

    return run


@pytest.fixture(scope="session")
def cli_json(cli):
    def run(*args):
        status, out, err = cli(*args, "--format", "json")
        assert status in (0, 1, 2) and out, err
        return json.loads(out)

    return run


def tool_error(stderr):
    """The one-line text of the tool's stderr, without its name and pointer to --help."""
    line = stderr.strip().splitlines()[-1]
    line = line.removeprefix("milvastrin-cli: ")
    return line.removesuffix(" (see --help)")
