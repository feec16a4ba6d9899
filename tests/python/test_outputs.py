# Plates as read, results as tables, and the files of the report and graphs,
# each against the command-line tool.

import csv
import datetime
import io
import os
import pathlib
import shutil
import subprocess

import pytest

import milvastrin
from conftest import CLI_DATA, EXAMPLES

GENESIS = EXAMPLES / "genesis_export.txt"
TITLED = EXAMPLES / "plate_with_title.csv"
COMPOUNDS = {"A": ("Cisplatin", "100; 10; 1; 0.1"), "C": ("Etoposide", "1000; 100; 10; 1")}
TOOL_COMPOUNDS = ["--compound", "A=Cisplatin@100; 10; 1; 0.1",
                  "--compound", "C=Etoposide@1000; 100; 10; 1"]


def test_a_delimited_plate_holds_the_files_numbers():
    plate = milvastrin.read_plate(TITLED, csv_line=2, csv_start=2)
    assert plate.kind == "delimited"
    lines = TITLED.read_text().splitlines()[1:9]
    expected = [[float(cell) for cell in line.split(";")[1:13]] for line in lines]
    absorbance = plate.absorbance
    if hasattr(absorbance, "tolist"):
        assert absorbance.shape == (8, 12)
        absorbance = absorbance.tolist()
    assert absorbance == expected
    assert plate.path == str(TITLED)
    # The file's modification time, local, to the minute.
    stamp = datetime.datetime.fromtimestamp(os.stat(TITLED).st_mtime)
    assert plate.time == stamp.replace(second=0, microsecond=0)


@pytest.mark.parametrize("path, kind", [
    (GENESIS, "genesis"),
    (EXAMPLES / "procedure_summary.txt", "procedure-summary"),
    (CLI_DATA / "replicate_1.csv", "delimited"),
])
def test_the_kind_of_each_export(path, kind):
    assert milvastrin.read_plate(path).kind == kind


def test_the_dataframe_is_the_tools_csv(cli):
    pandas = pytest.importorskip("pandas")
    result = milvastrin.run(GENESIS, "H", COMPOUNDS, method="linear", seed=2)
    status, out, _ = cli(GENESIS, "--control", "H", *TOOL_COMPOUNDS, "--method", "linear",
                         "--seed", "2", "--format", "csv")
    assert status == 0
    assert result.to_csv() == out
    rows = list(csv.reader(io.StringIO(out)))
    frame = result.to_dataframe()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == rows[0]
    assert len(frame) == 2
    assert list(frame["name"]) == ["Cisplatin", "Etoposide"]
    # Numbers as the tool wrote them; its empty cells are missing values.
    for column in ("ic50", "ci_low", "ci_high", "imax", "r2", "response_level", "z_prime"):
        cells = [row[rows[0].index(column)] for row in rows[1:]]
        values = list(frame[column])
        assert [pandas.isna(v) for v in values] == [cell == "" for cell in cells]
        assert [v for v in values if not pandas.isna(v)] == [float(c) for c in cells if c]


def test_graphs_are_the_tools_files(cli, tmp_path):
    result = milvastrin.run(GENESIS, "H", COMPOUNDS, seed=1)
    for form in ("png", "svg"):
        mine, tools = tmp_path / ("mine-" + form), tmp_path / ("tool-" + form)
        result.write_graphs(mine, format=form)
        status, _, err = cli(GENESIS, "--control", "H", *TOOL_COMPOUNDS, "--seed", "1",
                             "--graphs", tools, "--graph-format", form)
        assert status == 0, err
        names = sorted(p.name for p in tools.iterdir())
        assert names == ["A." + form, "C." + form]
        assert sorted(p.name for p in mine.iterdir()) == names
        for name in names:
            assert (mine / name).read_bytes() == (tools / name).read_bytes()
    with pytest.raises(ValueError, match="--graph-format"):
        result.write_graphs(tmp_path / "x", format="gif")


def test_the_report_reads_as_the_tools(cli, tmp_path):
    assert shutil.which("pdftotext"), "needs pdftotext (poppler-utils)"
    result = milvastrin.run(GENESIS, "H", COMPOUNDS, seed=1)
    info = {"test_name": "HL-60 screen", "test_date": "01/02/2024", "researcher": "R. Q."}
    result.write_report(tmp_path / "mine.pdf", test_info=info)
    status, _, err = cli(GENESIS, "--control", "H", *TOOL_COMPOUNDS, "--seed", "1", "--report",
                         tmp_path / "tool.pdf", "--test-name", "HL-60 screen", "--test-date",
                         "01/02/2024", "--researcher", "R. Q.")
    assert status == 0, err

    def text(name):
        return subprocess.run(["pdftotext", "-layout", tmp_path / name, "-"], check=True,
                              capture_output=True, text=True).stdout

    assert "HL-60 screen" in text("mine.pdf")
    assert text("mine.pdf") == text("tool.pdf")
    with pytest.raises(TypeError, match="operator"):
        result.write_report(tmp_path / "x.pdf", test_info={"operator": "x"})


def test_a_stopped_run_writes_no_files(tmp_path):
    with pytest.raises(milvastrin.RunStopped) as raised:
        milvastrin.run(GENESIS, compounds=COMPOUNDS)
    with pytest.raises(ValueError, match="did not complete"):
        raised.value.result.write_report(tmp_path / "report.pdf")
    assert not (tmp_path / "report.pdf").exists()


def test_a_file_name_that_is_not_utf8_comes_back_as_its_bytes(tmp_path):
    # The JSON escapes such bytes as \udcXX, which Python reads as the
    # surrogate escapes of os.fsdecode: the same str as the path given.
    name = os.fsdecode(b"plate\xe9\xff.txt")
    path = tmp_path / name
    path.write_bytes(open(GENESIS, "rb").read())
    plate = milvastrin.read_plate(path)
    assert plate.path.endswith(name)
    result = milvastrin.run(plate, "H", COMPOUNDS, method="two-point", seed=1)
    assert result.to_dict()["file"] == os.fspath(path)
    assert os.fsencode(result.to_dict()["file"]) == os.fsencode(path)


def test_the_files_written_never_replace_an_input(tmp_path):
    # Another name (a hard link) of the time-zero plate and of the table: the
    # module's report is refused as the tool's is, and the inputs stay.
    plate = shutil.copy(EXAMPLES / "growth96_9doses_triplicate.txt", tmp_path / "plate.txt")
    layout = shutil.copy(EXAMPLES / "growth96_9doses_triplicate.map.csv", tmp_path / "map.csv")
    zero = shutil.copy(EXAMPLES / "growth96_9doses_triplicate_time_zero.txt", tmp_path / "zero.txt")
    table = shutil.copy(EXAMPLES / "plates384_absorbance.csv", tmp_path / "table.csv")
    os.link(zero, tmp_path / "zero.pdf")
    os.link(table, tmp_path / "table.pdf")
    before = {path: pathlib.Path(path).read_bytes() for path in (plate, layout, zero, table)}
    grown = milvastrin.run(plate, layout=layout, time_zero=zero, seed=1)
    first_of_table = next(iter(milvastrin.run_table(table, seed=1)))
    for result, target, what in ((grown, "zero.pdf", "time-zero plate"),
                                 (first_of_table, "table.pdf", "table")):
        with pytest.raises(milvastrin.MilvastrinError, match="is the " + what):
            result.write_report(tmp_path / target)
    for path, data in before.items():
        assert pathlib.Path(path).read_bytes() == data
