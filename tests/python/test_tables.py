# Results as pandas tables and in a notebook: the records' numbers, missing
# values as pd.NA in nullable columns whatever became of a plate.

import pytest

import milvastrin
from conftest import CLI_DATA, EXAMPLES

pandas = pytest.importorskip("pandas")

GENESIS = EXAMPLES / "genesis_export.txt"
COMPOUNDS = {"A": ("Cisplatin", "100; 10; 1; 0.1"), "C": ("Etoposide", "1000; 100; 10; 1")}


@pytest.fixture(scope="module")
def results():
    # Completed, unusable, stopped at the row checks (no control row given).
    done, unusable = milvastrin.run_many([GENESIS, CLI_DATA / "bad_wells.csv"], "H", COMPOUNDS,
                                         method="linear", seed=2)
    stopped = milvastrin.run_many([GENESIS], compounds=COMPOUNDS, seed=2)[0]
    return [done, unusable, stopped]


def test_to_dataframe_keeps_its_columns_types_with_failed_plates(results):
    frame = milvastrin.to_dataframe(results)
    assert [str(t) for t in frame.dtypes] == [
        "string", "boolean", "string", "string", "string", "string", "Float64", "Float64",
        "Float64", "Float64", "Float64", "Float64", "string", "boolean", "Float64", "UInt64"]
    assert list(frame["completed"]) == [True, True, False, False]
    assert list(frame["file"]) == [results[0].file] * 2 + [results[1].file, results[2].file]
    assert list(frame["seed"]) == [2] * 4 and frame["z_prime"][2] is pandas.NA
    assert frame["row"][2] is pandas.NA and frame["ic50"][3] is pandas.NA
    assert frame["error"][2] == results[1].error and frame["error"][3] == results[2].error
    for i, compound in enumerate(results[0].compounds):
        for column in ("ic50", "ci_low", "ci_high", "r2", "response_level"):
            assert frame[column][i] == compound[column]
        assert frame["extrapolated"][i] == compound["extrapolated"]
        assert frame["imax"][i] is pandas.NA  # the linear method has none
    seeds = milvastrin.to_dataframe([milvastrin.run(GENESIS, "H", COMPOUNDS,
                                                    seed=2**64 - 1)])["seed"]
    assert seeds[0] == 2**64 - 1


def test_doses_and_wells_tables_hold_the_runs_numbers(results):
    doses = milvastrin.doses_table(results)
    expected = [(c["row"], d["concentration"], d["mean"], d["sd"], d["inhibition"])
                for c in results[0].compounds for d in c["doses"]]
    assert list(zip(doses["row"], doses["concentration"], doses["mean"], doses["sd"],
                    doses["inhibition"])) == expected

    plate = milvastrin.read_plate(GENESIS)
    edited = milvastrin.run(plate, "H", COMPOUNDS, discard=["B3"], set={"A2": 0.5},
                            outlier_sd=1, seed=1)
    wells = edited.wells_table().set_index("well")
    assert len(wells) == 96
    assert wells.loc["A2", "absorbance"] == 0.5 and wells.loc["A2", "set_by_hand"]
    assert wells.loc["B3", "discarded"] and not wells.loc["B4", "discarded"]
    assert sorted(wells.index[wells["outlier"]]) == sorted(edited.to_dict()["outliers"])
    assert wells.loc["C5", "absorbance"] == plate.absorbance[2, 4]
    assert len(milvastrin.wells_table(results[1:2])) == 0  # an unusable file has none


def test_a_result_shows_its_table_and_graphs_in_a_notebook(results):
    shown = results[0]._repr_html_()
    assert "Cisplatin" in shown and "Etoposide" in shown and shown.count("<svg") == 2
    stopped = results[2]._repr_html_()
    assert "stopped" in stopped and "<svg" not in stopped
    named = milvastrin.Plate.from_array(milvastrin.read_plate(GENESIS).absorbance, "<b>plate")
    assert "&lt;b&gt;plate" in milvastrin.run(named, "H", COMPOUNDS, seed=1)._repr_html_()
