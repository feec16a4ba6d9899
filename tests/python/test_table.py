import json
import types

import pytest

import milvastrin
from conftest import EXAMPLES

SCREEN = EXAMPLES / "screen_1536_counts.csv"
SCREEN_COLUMNS = {"plate": "BARCODE", "well": "POSITION", "value": "INTENSITY",
                  "type": "TAG", "name": "DRUG_ID", "dose": "CONC"}
SCREEN_TYPES = [("cells", "NC-1"), ("medium", "B"), ("compound", "L*")]
SCREEN_ARGS = ["--columns", "plate=BARCODE,well=POSITION,value=INTENSITY,type=TAG,"
               "name=DRUG_ID,dose=CONC", "--types", "cells=NC-1,medium=B,compound=L*",
               "--plate-size", "1536"]


def tool_plates(cli, *args):
    status, out, err = cli(*args, "--format", "jsonl")
    assert status == 0, err
    return [json.loads(line) for line in out.splitlines()]


@pytest.mark.parametrize("table, keywords, tool_args", [
    (SCREEN, dict(columns=SCREEN_COLUMNS, types=SCREEN_TYPES, plate_size=1536, units="uM",
                  method="two-point", seed=1),
     SCREEN_ARGS + ["--units", "uM", "--method", "two-point", "--seed", "1"]),
    (EXAMPLES / "plates384_absorbance.csv", dict(method="nonlinear", model="hill4", seed=5,
                                                 discard=["C4"]),
     ["--method", "nonlinear", "--model", "hill4", "--seed", "5", "--discard", "C4"]),
])
def test_run_table_equals_the_tool(cli, table, keywords, tool_args):
    results = milvastrin.run_table(table, **keywords)
    assert isinstance(results, types.GeneratorType)
    expected = tool_plates(cli, "--table", table, *tool_args)
    got = [result.to_dict() for result in results]
    assert got == expected
    assert [result["plate"] for result in got] == [plate["plate"] for plate in expected]


def test_a_data_frame_runs_as_its_file():
    pandas = pytest.importorskip("pandas")
    frame = pandas.read_csv(EXAMPLES / "plates384_absorbance.csv", dtype={"name": str})
    from_frame = [r.to_dict() for r in milvastrin.run_table(frame, method="linear", seed=2)]
    from_file = [r.to_dict() for r in milvastrin.run_table(EXAMPLES / "plates384_absorbance.csv",
                                                           method="linear", seed=2)]
    for plate in from_frame + from_file:
        plate.pop("file")
    assert from_frame == from_file
    assert [plate["plate"] for plate in from_frame] == ["P384-1", "P384-2", "P384-3"]


def test_table_faults_raise_and_plate_faults_give_a_record(tmp_path):
    broken = tmp_path / "broken.csv"
    broken.write_text("plate,well,value,type,name,dose\n"
                      "P1,A1,1,cells,,\nP1,A2,0.1,medium,,\n"
                      "P1,B1,0.5,compound,X,10\nP1,B2,0.7,compound,X,1\n"
                      "P2,A1,1,cells,,\n")
    results = list(milvastrin.run_table(broken, method="two-point"))
    assert [r.completed for r in results] == [True, False]
    assert results[1].error == '%s, plate "P2": no well of type medium' % broken
    with pytest.raises(ValueError, match="no column \"BARCODE\""):
        next(milvastrin.run_table(broken, columns={"plate": "BARCODE"}))
    with pytest.raises(ValueError, match="--plate-size"):
        milvastrin.run_table(broken, plate_size=100)
