# The module's results against the command-line tool's output for the same
# plate and options: equal, not close.

import pytest

import milvastrin
from conftest import CLI_DATA, EXAMPLES, tool_error

GENESIS = EXAMPLES / "genesis_export.txt"
SUMMARY = EXAMPLES / "procedure_summary.txt"
TITLED = EXAMPLES / "plate_with_title.csv"
CISPLATIN = ("Cisplatin", "100; 10; 1; 0.1")
ETOPOSIDE = ("Etoposide", "1000; 100; 10; 1")

# (plate, keyword arguments of run, the tool's arguments for the same run)
CASES = [
    (GENESIS, dict(control="H", compounds={"A": CISPLATIN, "C": ETOPOSIDE}, seed=1),
     ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
      "--compound", "C=Etoposide@1000; 100; 10; 1", "--seed", "1"]),
    (SUMMARY, dict(control="h", compounds={"a": CISPLATIN, "D": ("Vin=c@x", [1000, 100, 10, 1.5])},
                   method="linear", y_scale="probit", x_scale="log2", ic50="relative",
                   digits=3, units="nM", seed=7),
     ["--control", "h", "--compound", "a=Cisplatin@100; 10; 1; 0.1",
      "--compound", "D=Vin=c@x@1000; 100; 10; 1.5", "--method", "linear", "--y-scale", "probit",
      "--x-scale", "log2", "--ic50", "relative", "--digits", "3", "--units", "nM",
      "--seed", "7"]),
    (TITLED, dict(control="H", compounds={"A": CISPLATIN, "B": ETOPOSIDE}, method="two-point",
                  upper=55, lower=45, csv_line=2, csv_start=2, seed=9),
     ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
      "--compound", "B=Etoposide@1000; 100; 10; 1", "--method", "two-point", "--upper", "55",
      "--lower", "45", "--csv-line", "2", "--csv-start", "2", "--seed", "9"]),
    (GENESIS, dict(control="H", compounds={"A": CISPLATIN, "B": ETOPOSIDE}, method="linear",
                   x_scale="linear", outlier_sd=1, discard_outliers=True, discard=["B3", "C12"],
                   set={"A2": 0.5, "A5": "0.2"}, seed=3),
     ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
      "--compound", "B=Etoposide@1000; 100; 10; 1", "--method", "linear", "--x-scale", "linear",
      "--outlier-sd", "1", "--discard-outliers", "--discard", "B3", "--discard", "C12",
      "--set", "A2=0.5", "--set", "A5=0.2", "--seed", "3"]),
    (CLI_DATA / "replicate_2.csv",
     dict(control="H", compounds={"B": ("Drug", "1000; 100; 10; 1"), "C": ("Other", "1000; 100; 10; 1")},
          method="nonlinear", y_scale="logit", seed=18446744073709551615),
     ["--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
      "--compound", "C=Other@1000; 100; 10; 1", "--method", "nonlinear", "--y-scale", "logit",
      "--seed", "18446744073709551615"]),
    (GENESIS, dict(control="H", compounds={"A": CISPLATIN, "B": ETOPOSIDE}, model="hill4", seed=2),
     ["--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
      "--compound", "B=Etoposide@1000; 100; 10; 1", "--model", "hill4", "--seed", "2"]),
]


@pytest.mark.parametrize("plate, keywords, tool_args", CASES)
def test_to_dict_is_the_tools_json(cli_json, plate, keywords, tool_args):
    expected = cli_json(plate, *tool_args)
    result = milvastrin.run(plate, **keywords)
    assert result.to_dict() == expected
    assert result.compounds == expected["compounds"]
    assert result.control == expected["control"]
    assert result.plate_quality == expected["plate_quality"]
    assert result.messages == expected["messages"]
    assert result.seed == expected["settings"]["seed"]


@pytest.mark.parametrize("plate, keywords, tool_args", CASES)
def test_a_plate_read_first_runs_as_its_file(cli_json, plate, keywords, tool_args):
    keywords = dict(keywords)
    csv = {key: keywords.pop(key) for key in ("csv_line", "csv_start") if key in keywords}
    result = milvastrin.run(milvastrin.read_plate(plate, **csv), **keywords)
    assert result.to_dict() == cli_json(plate, *tool_args)


def test_the_seed_drawn_repeats_the_interval():
    options = dict(control="H", compounds={"A": CISPLATIN}, method="linear")
    drawn = milvastrin.run(GENESIS, **options)
    assert isinstance(drawn.seed, int)
    assert milvastrin.run(GENESIS, seed=drawn.seed, **options).to_dict() == drawn.to_dict()


def test_run_many_equals_runs_one_by_one():
    paths = [GENESIS, SUMMARY, CLI_DATA / "replicate_1.csv", GENESIS, SUMMARY]
    options = dict(control="H", compounds={"A": CISPLATIN, "C": ETOPOSIDE}, method="linear",
                   seed=5)
    together = milvastrin.run_many(paths, threads=3, **options)
    assert [r.to_dict() for r in together] == [milvastrin.run(p, **options).to_dict()
                                               for p in paths]
    assert [r.to_dict() for r in milvastrin.run_many(paths, **options)] == \
        [r.to_dict() for r in together]


def test_run_many_keeps_the_record_of_a_failing_plate(cli):
    missing = CLI_DATA / "no_such_plate.txt"
    paths = [GENESIS, missing, CLI_DATA / "bad_wells.csv", SUMMARY]
    options = dict(control="H", compounds={"A": CISPLATIN}, method="two-point", seed=6)
    results = milvastrin.run_many(paths, threads=2, **options)
    assert [r.completed for r in results] == [True, False, False, True]

    # Each record is the one the tool prints for that file in a batch.
    status, out, _ = cli(*paths, "--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
                         "--method", "two-point", "--seed", "6", "--format", "json")
    assert status == 2
    import json
    assert [r.to_dict() for r in results] == json.loads(out)
    with pytest.raises(FileNotFoundError) as raised:
        milvastrin.run(missing, **options)
    assert results[1].error == raised.value.strerror


@pytest.mark.parametrize("include", [False, True])
def test_pool_is_the_tools_pooled_table(cli_json, include):
    paths = sorted(CLI_DATA.glob("replicate_*.csv")) + [CLI_DATA / "bad_wells.csv"]
    options = dict(control="H", compounds={"B": ("Drug", "1000; 100; 10; 1"),
                                           "C": ("Other", "1000; 100; 10; 1")},
                   x_scale="linear", method="linear", seed=4)
    flags = ["--pool-include-extrapolated"] if include else []
    expected = cli_json(*paths, "--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
                        "--compound", "C=Other@1000; 100; 10; 1", "--x-scale", "linear",
                        "--method", "linear", "--seed", "4", "--pool", *flags)["pooled"]
    assert len(expected) == 2
    results = milvastrin.run_many(paths, **options)
    assert milvastrin.pool(results, include_extrapolated=include) == expected
    assert milvastrin.pool([]) == []


def test_pool_refuses_results_in_different_units():
    options = dict(control="H", compounds={"A": CISPLATIN}, method="two-point")
    with pytest.raises(ValueError, match="IC50s in nM and in ug/ml cannot be pooled"):
        milvastrin.pool([milvastrin.run(GENESIS, **options),
                         milvastrin.run(GENESIS, units="nM", **options)])


# Keyword arguments, and the tool's arguments that must fail the same way.
BAD_OPTIONS = [
    (dict(method="quadratic"), ["--method", "quadratic"]),
    (dict(upper=70), ["--upper", "70"]),
    (dict(digits=2.5), ["--digits", "2.5"]),
    (dict(seed=-1), ["--seed", "-1"]),
    (dict(units="g"), ["--units", "g"]),
    (dict(discard=["B3", "Z9"]), ["--discard", "B3,Z9"]),
    (dict(set={"A1": "abc"}), ["--set", "A1=abc"]),
    (dict(set={"A1": float("inf")}), ["--set", "A1=inf"]),
    (dict(csv_delimiter="|"), ["--csv-delimiter", "|"]),
    (dict(compounds={"H": CISPLATIN}), ["--compound", "H=Cisplatin@100; 10; 1; 0.1"]),
    (dict(compounds={"A": ("Cisplatin", "100; 10; 1")}), ["--compound", "A=Cisplatin@100; 10; 1"]),
    (dict(compounds={"A": ("Cisplatin", "100; 10; 1; 0")}),
     ["--compound", "A=Cisplatin@100; 10; 1; 0"]),
    (dict(compounds={"K": CISPLATIN}), ["--compound", "K=Cisplatin@100; 10; 1; 0.1"]),
]


@pytest.mark.parametrize("keywords, tool_args", BAD_OPTIONS)
def test_bad_options_raise_the_tools_text(cli, keywords, tool_args):
    keywords = {"compounds": {"A": CISPLATIN}, **keywords}
    status, _, err = cli(GENESIS, "--control", "H", *tool_args)
    assert status == 2
    with pytest.raises(ValueError) as raised:
        milvastrin.run(GENESIS, "H", **keywords)
    assert str(raised.value) == tool_error(err)


@pytest.mark.parametrize("plate, tool_args", [
    (CLI_DATA / "bad_wells.csv", []),
    (CLI_DATA / "genesis_without_data.txt", []),
    (EXAMPLES / "plate_with_title.csv", ["--csv-line", "5"]),
])
def test_an_unusable_file_raises_the_tools_text(cli, plate, tool_args):
    status, _, err = cli(plate, "--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
                         *tool_args)
    assert status == 2
    keywords = {"csv_line": int(tool_args[1])} if tool_args else {}
    with pytest.raises(ValueError) as raised:
        milvastrin.read_plate(plate, **keywords)
    assert str(raised.value) == tool_error(err)
    with pytest.raises(ValueError) as raised:
        milvastrin.run(plate, "H", {"A": CISPLATIN}, **keywords)
    assert str(raised.value) == tool_error(err)


def test_keywords_that_are_no_options_are_refused():
    with pytest.raises(TypeError, match="methd"):
        milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, methd="linear")
    with pytest.raises(TypeError):
        milvastrin.run(GENESIS, "H", {"A": "Cisplatin"})
    with pytest.raises(ValueError, match="read already"):
        milvastrin.run(milvastrin.read_plate(GENESIS), "H", {"A": CISPLATIN}, csv_line=2)


# A run that stops: by a trap (both controls discarded, equal means) and at the
# row checks (no control row).
STOPS = [
    (dict(control="H", discard=["H%d" % c for c in range(1, 13)]),
     ["--control", "H", "--discard", ",".join("H%d" % c for c in range(1, 13))]),
    (dict(), []),
]


@pytest.mark.parametrize("keywords, tool_args", STOPS)
def test_a_stopped_run_raises_with_its_partial_result(cli, cli_json, keywords, tool_args):
    args = ["--compound", "A=Cisplatin@100; 10; 1; 0.1", "--method", "two-point", "--seed", "8"]
    status, _, err = cli(GENESIS, *args, *tool_args)
    assert status == 1
    with pytest.raises(milvastrin.RunStopped) as raised:
        milvastrin.run(GENESIS, compounds={"A": CISPLATIN}, method="two-point", seed=8,
                       **keywords)
    assert str(raised.value) == tool_error(err)
    result = raised.value.result
    assert not result.completed
    assert result.to_dict() == cli_json(GENESIS, *args, *tool_args)
