# Plate maps through the module: the tool's results for the same map, and
# plates of the map's size.

import pytest

import milvastrin
from conftest import EXAMPLES, tool_error

PLATE384 = EXAMPLES / "plate384_8doses_duplicate.txt"
MAP384 = EXAMPLES / "plate384_8doses_duplicate.map.csv"
PLATE96 = EXAMPLES / "plate96_10doses_duplicate.txt"
MAP96 = EXAMPLES / "plate96_10doses_duplicate.map.csv"


@pytest.mark.parametrize("plate, layout, keywords, args", [
    (PLATE384, MAP384, dict(model="hill4"), ["--model", "hill4"]),
    (PLATE96, MAP96, dict(method="linear", discard=["B2", "H11"], discard_outliers=True),
     ["--method", "linear", "--discard", "B2,H11", "--discard-outliers"]),
])
def test_run_with_a_layout_gives_the_tools_json(cli_json, plate, layout, keywords, args):
    result = milvastrin.run(str(plate), layout=str(layout), seed=1, **keywords)
    assert result.to_dict() == cli_json(plate, "--layout", layout, "--seed", "1", *args)
    assert result.to_dict()["settings"]["layout"] == str(layout)


def test_read_plate_with_a_layout_has_the_maps_size():
    plate = milvastrin.read_plate(PLATE384, layout=MAP384)
    rows = [[float(v) for v in line.split(";")]
            for line in PLATE384.read_text().splitlines() if line.strip()]
    assert len(rows) == 16 and all(len(row) == 24 for row in rows)
    assert [list(map(float, row)) for row in plate.absorbance] == rows
    assert len(milvastrin.read_plate(PLATE96, layout=MAP96).absorbance) == 8

    # A plate read for the map runs as the path does; one read as 96 wells is refused.
    from_plate = milvastrin.run(plate, layout=MAP384, method="two-point", seed=1)
    from_path = milvastrin.run(PLATE384, layout=MAP384, method="two-point", seed=1)
    assert from_plate.to_dict() == from_path.to_dict()
    with pytest.raises(ValueError, match="read as 96 wells; the run's plate has 384"):
        milvastrin.run(milvastrin.read_plate(PLATE96), layout=MAP384)


@pytest.mark.parametrize("read", [
    lambda: milvastrin.read_plate(PLATE384, layout=MAP96),
    lambda: milvastrin.run(PLATE384, layout=MAP96),
])
def test_a_plate_file_larger_than_the_map_is_refused_as_the_tool_does(cli, read):
    with pytest.raises(milvastrin.MilvastrinError) as raised:
        read()
    status, _, err = cli(PLATE384, "--layout", MAP96)
    assert status == 2
    assert str(raised.value) == tool_error(err)
    assert str(raised.value).endswith(
        "the plate file holds 16 rows of 24 values; the map is for a 96-well plate")


def test_layout_refusals_are_the_tools(cli):
    with pytest.raises(ValueError) as raised:
        milvastrin.run(PLATE96, layout=MAP96, control="A")
    status, _, err = cli(PLATE96, "--layout", MAP96, "--control", "A")
    assert status == 2 and str(raised.value) == tool_error(err)
    with pytest.raises(ValueError, match="needs a delimited text file"):
        milvastrin.read_plate(EXAMPLES / "genesis_export.txt", layout=MAP384)


def test_write_report_with_a_map_draws_the_tools_pages(tmp_path, cli):
    import subprocess
    result = milvastrin.run(PLATE96, layout=MAP96, seed=1)
    result.write_report(tmp_path / "mine.pdf", test_info={"test_date": "01/02/2024"})
    status, _, err = cli(PLATE96, "--layout", MAP96, "--seed", "1", "--report",
                         tmp_path / "tool.pdf", "--test-date", "01/02/2024")
    assert status == 0, err

    def text(name):
        return subprocess.run(["pdftotext", "-layout", tmp_path / name, "-"], check=True,
                              capture_output=True, text=True).stdout

    assert "Page 2 of 2" in text("mine.pdf")
    assert text("mine.pdf") == text("tool.pdf")
