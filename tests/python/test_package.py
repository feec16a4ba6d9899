# The package as a Python user meets it: its errors, its signatures, plates
# from numbers, runs of many plates, pooling saved results and pickling.

import inspect
import json
import os
import pickle
import random
import signal
import threading

import pytest

import milvastrin
from milvastrin import _options
from conftest import CLI_DATA, EXAMPLES, tool_error

GENESIS = EXAMPLES / "genesis_export.txt"
SUMMARY = EXAMPLES / "procedure_summary.txt"
REPLICATE = CLI_DATA / "replicate_1.csv"
PLATE96 = EXAMPLES / "plate96_10doses_duplicate.txt"
MAP96 = EXAMPLES / "plate96_10doses_duplicate.map.csv"
CISPLATIN = ("Cisplatin", "100; 10; 1; 0.1")
TOOL_CISPLATIN = ["--compound", "A=Cisplatin@100; 10; 1; 0.1"]


def test_every_run_function_spells_out_the_same_options():
    expected = ["control", "compounds"] + [option.keyword for option in _options.RUN_OPTIONS]
    for function, first, extra in [(milvastrin.run, "plate_or_path", []),
                                   (milvastrin.iter_runs, "paths", ["progress"]),
                                   (milvastrin.run_many, "paths", ["progress"])]:
        parameters = inspect.signature(function).parameters
        assert list(parameters) == [first] + expected + extra, function.__name__
        assert all(p.kind != p.VAR_KEYWORD for p in parameters.values())
        assert all(p.annotation is not p.empty for p in parameters.values())
        for keyword in expected[2:]:
            assert parameters[keyword].kind == parameters[keyword].KEYWORD_ONLY
            assert "\n%s : " % keyword in function.__doc__, (function.__name__, keyword)
        for section in ("Parameters", "Raises"):
            assert section + "\n---" in function.__doc__


def test_the_version_is_the_tools(cli):
    status, out, _ = cli("--version")
    assert status == 0
    assert milvastrin.__version__ in out.split()
    from importlib import metadata
    try:
        assert metadata.version("milvastrin") == milvastrin.__version__
    except metadata.PackageNotFoundError:
        pass  # run from the build folder, not installed


def test_missing_files_raise_file_not_found(tmp_path):
    missing = tmp_path / "no_such_plate.txt"
    with pytest.raises(FileNotFoundError) as raised:
        milvastrin.run(missing, "H", {"A": CISPLATIN})
    assert raised.value.filename == str(missing)
    with pytest.raises(FileNotFoundError):
        milvastrin.read_plate(missing)
    with pytest.raises(FileNotFoundError):
        milvastrin.run(PLATE96, layout=tmp_path / "no_map.csv")
    with pytest.raises(FileNotFoundError):
        milvastrin.pool([tmp_path / "no_results.jsonl"])


def test_refusals_are_milvastrin_errors_and_value_errors(cli):
    status, _, err = cli(GENESIS, "--control", "H", *TOOL_CISPLATIN, "--method", "cubic")
    assert status == 2
    with pytest.raises(milvastrin.MilvastrinError) as raised:
        milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, method="cubic")
    assert isinstance(raised.value, ValueError)
    assert str(raised.value) == tool_error(err)


# (call, words the TypeError must hold)
WRONG_TYPES = [
    (lambda: milvastrin.run(b"plate.txt", "H", {"A": CISPLATIN}), "not bytes"),
    (lambda: milvastrin.read_plate(b"plate.txt"), "not bytes"),
    (lambda: milvastrin.run(GENESIS, "H", [("A", CISPLATIN)]), "mapping of row letter"),
    (lambda: milvastrin.run(GENESIS, 8, {"A": CISPLATIN}), r"control \(a row letter\) must be a str"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": ("Cisplatin", b"1; 2; 3; 4")}), "doses"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, discard=3), "list of well names"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, set=["A1"]), "mapping of well"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, upper=[55]), "upper must be a number"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, threads="2"), "threads must be"),
    (lambda: milvastrin.run(GENESIS, "H", {"A": CISPLATIN}, discard_outliers=1), "True or False"),
    (lambda: milvastrin.run_many(str(GENESIS), "H", {"A": CISPLATIN}), "not one path"),
    (lambda: milvastrin.run_many(GENESIS, "H", {"A": CISPLATIN}), "not one path"),
    (lambda: milvastrin.iter_runs([GENESIS, b"x"], "H", {"A": CISPLATIN}), "not bytes"),
    (lambda: milvastrin.pool([1]), "Results, dicts or saved"),
    (lambda: milvastrin.Result.from_dict([1]), "dict of a plate's result"),
    (lambda: milvastrin.Plate.from_array("0.1"), "rows of numbers"),
    (lambda: milvastrin.Plate.from_array([[None] * 12] * 8), "must be a number"),
]


@pytest.mark.parametrize("call, words", WRONG_TYPES)
def test_wrong_types_raise_type_errors_saying_what_is_expected(call, words):
    with pytest.raises(TypeError, match=words):
        call()


def test_a_plate_is_read_only_and_one_from_numbers_runs_as_its_file(cli_json):
    plate = milvastrin.read_plate(REPLICATE)
    with pytest.raises(ValueError):
        plate.absorbance[0, 0] = 1.0
    options = dict(compounds={"B": ("Drug", "1000; 100; 10; 1")}, seed=3)
    expected = cli_json(REPLICATE, "--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
                        "--seed", "3")
    made = milvastrin.Plate.from_array(plate.absorbance, name=str(REPLICATE))
    assert made.kind == "delimited" and made.time is None
    assert milvastrin.run(made, "H", **options).to_dict() == expected
    # Lists do as well as arrays.
    again = milvastrin.Plate.from_array(plate.absorbance.tolist(), name="numbers")
    assert milvastrin.run(again, "H", **options).compounds == expected["compounds"]


def test_a_plate_from_numbers_holds_those_numbers():
    # Readings whose text read in extended precision and cast to a double
    # would land one unit off, then random readings of up to 8 digits.
    values = [[0.274506, 0.399506, 0.919738, 8.8880884] * 3] * 8
    rng = random.Random(20261217)
    values += [[float("%.*g" % (rng.randint(1, 8), rng.uniform(0.001, 4)))
                for _ in range(12)] for _ in range(8 * 20)]
    for start in range(0, len(values), 8):
        rows = values[start:start + 8]
        plate = milvastrin.Plate.from_array(rows)
        assert [list(row) for row in plate.absorbance] == rows


@pytest.mark.parametrize("values, words", [
    ([[0.1] * 12] * 7, "row"),
    ([[0.1] * 11] * 8, ""),
    ([[float("nan")] + [0.1] * 11] + [[0.1] * 12] * 7, "not a finite number"),
    # Never the corner of a larger array.
    ([[0.1] * 24] * 16, "holds 16 rows of 24 values; the fixed design is for a 96-well plate"),
    ([[0.1] * 13] * 9, "holds 9 rows of 13 values"),
    ([[0.1] * 13] + [[0.1] * 12] * 7, "holds 8 rows of 13 values"),
])
def test_numbers_that_make_no_plate_are_refused(values, words):
    with pytest.raises(milvastrin.MilvastrinError, match=words):
        plate = milvastrin.Plate.from_array(values)
        milvastrin.run(plate, "H", {"A": CISPLATIN})


def test_reference_start_is_the_tools(cli_json):
    plate = EXAMPLES / "tab_export_562_660.txt"
    read = dict(csv_line=4, csv_start=3, csv_delimiter="tab", reference_start=16)
    args = ["--csv-line", "4", "--csv-start", "3", "--csv-delimiter", "tab",
            "--reference-start", "16", "--control", "H", *TOOL_CISPLATIN, "--seed", "2"]
    expected = cli_json(plate, *args)
    assert expected["settings"]["reference_start"] == 16
    assert milvastrin.run(plate, "H", {"A": CISPLATIN}, seed=2, **read).to_dict() == expected
    from_plate = milvastrin.run(milvastrin.read_plate(plate, **read), "H", {"A": CISPLATIN},
                                seed=2)
    assert from_plate.to_dict() == expected


def test_a_stopped_plate_says_why_in_error():
    paths = [GENESIS, SUMMARY]
    results = milvastrin.run_many(paths, compounds={"A": CISPLATIN}, seed=1)
    for result in results:
        assert not result.completed
        assert result.error == ("stopped at the row checks: Specify row for control of cells "
                                "and the medium!")
    discarded = ["H%d" % c for c in range(1, 13)]
    stopped = milvastrin.run_many(paths, "H", {"A": CISPLATIN}, discard=discarded, seed=1)
    assert [r.error for r in stopped] == ["Division by zero"] * 2


PATHS = [GENESIS, SUMMARY, REPLICATE, CLI_DATA / "bad_wells.csv", GENESIS]
OPTIONS = dict(compounds={"A": CISPLATIN}, method="linear", seed=5)


def test_iter_runs_yields_in_order_what_run_many_returns():
    calls = []
    many = milvastrin.run_many(PATHS, "H", threads=0, progress=lambda *a: calls.append(a),
                               **OPTIONS)
    assert calls == [(done, len(PATHS)) for done in range(1, len(PATHS) + 1)]
    one_by_one = milvastrin.run_many(PATHS, "H", threads=1, **OPTIONS)
    assert [r.to_dict() for r in many] == [r.to_dict() for r in one_by_one]
    yielded = milvastrin.iter_runs(iter(PATHS), "H", threads=2, **OPTIONS)
    assert [r.to_dict() for r in yielded] == [r.to_dict() for r in many]
    with pytest.raises(milvastrin.MilvastrinError, match="--threads"):
        milvastrin.run_many(PATHS, "H", threads=-1, **OPTIONS)


def test_ctrl_c_stops_run_many_and_keeps_the_plates_yielded(monkeypatch):
    # Ctrl-C comes as the third plate starts, after two were handed out: what is
    # kept never depends on how fast the machine is.
    paths = [GENESIS] * 400
    options = dict(compounds={"A": CISPLATIN, "C": ("Etoposide", "1000; 100; 10; 1")}, seed=1)
    run_file = milvastrin._runs._milvastrin.run_file
    started, two_kept = [], threading.Event()

    def run_plate(*args):
        started.append(threading.current_thread())
        if len(started) == 3:
            two_kept.wait()
            # To the main thread, as a terminal's Ctrl-C. The plate then runs
            # on: a signal that comes just before the main thread sleeps on it
            # is seen when it ends.
            signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
        return run_file(*args)

    monkeypatch.setattr(milvastrin._runs._milvastrin, "run_file", run_plate)
    kept = []
    runs = milvastrin.iter_runs(paths, "H", threads=1, **options)
    try:
        with pytest.raises(KeyboardInterrupt):
            for result in runs:
                kept.append(result)
                if len(kept) == 2:
                    two_kept.set()
    finally:
        two_kept.set()
        runs.close()
        started[0].join()
    assert len(kept) == 2
    assert all(r.completed for r in kept)
    # Only the plates already handed to the worker ran: the one running and the next.
    assert 3 <= len(started) <= 4


def test_pool_takes_results_dicts_and_saved_files(cli, tmp_path):
    paths = sorted(CLI_DATA.glob("replicate_*.csv"))
    options = dict(compounds={"B": ("Drug", "1000; 100; 10; 1"),
                              "C": ("Other", "1000; 100; 10; 1")}, method="linear", seed=4)
    results = milvastrin.run_many(paths, "H", **options)
    expected = milvastrin.pool(results)
    assert len(expected) == 2
    saved = tmp_path / "results.jsonl"
    status, out, err = cli(*paths, "--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
                           "--compound", "C=Other@1000; 100; 10; 1", "--method", "linear",
                           "--seed", "4", "--format", "jsonl")
    assert status == 0, err
    saved.write_text(out)
    assert milvastrin.pool(saved) == expected
    assert milvastrin.pool([str(saved)]) == expected
    dicts = [r.to_dict() for r in results]
    assert milvastrin.pool(dicts) == expected
    rebuilt = [milvastrin.Result.from_dict(d) for d in dicts]
    assert [r.to_dict() for r in rebuilt] == dicts
    assert milvastrin.pool(rebuilt[:1] + results[1:]) == expected
    with pytest.raises(milvastrin.MilvastrinError, match="without \"completed\""):
        milvastrin.pool([{"file": "x"}])
    with pytest.raises(milvastrin.MilvastrinError):
        milvastrin.Result.from_dict({"file": "x"})
    with pytest.raises(milvastrin.MilvastrinError, match="holds no plate"):
        rebuilt[0].write_report(tmp_path / "report.pdf")


def test_pool_reads_saved_files_as_the_tool_does(tmp_path):
    # A pipe without a writer is refused, not waited on; a file larger than
    # the limit (sparse: no disk) is refused before it is read.
    fifo = tmp_path / "fifo.jsonl"
    os.mkfifo(fifo)
    huge = tmp_path / "huge.jsonl"
    with open(huge, "wb") as file:
        file.truncate(1024 * 1024 * 1024 + 1)
    for path, text in ((fifo, "not a regular file"), (tmp_path, "is a folder"),
                       (huge, "larger than 1024 MB")):
        with pytest.raises(milvastrin.MilvastrinError, match=text):
            milvastrin.pool([path])


def test_pickled_plates_and_results_are_the_same(tmp_path):
    plate = milvastrin.read_plate(EXAMPLES / "tab_export_562_660.txt", csv_line=4, csv_start=3,
                                  csv_delimiter="tab", reference_start=16)
    copy = pickle.loads(pickle.dumps(plate))
    assert copy.absorbance.tolist() == plate.absorbance.tolist()
    options = dict(compounds={"A": CISPLATIN}, discard=["B3"], set={"A2": 0.5}, seed=3)
    result = milvastrin.run(plate, "H", **options)
    assert milvastrin.run(copy, "H", **options).to_dict() == result.to_dict()

    back = pickle.loads(pickle.dumps(result))
    assert back.to_dict() == result.to_dict()
    assert back.to_csv() == result.to_csv()
    assert back.wells_table().equals(result.wells_table())
    for which, item in (("original", result), ("pickled", back)):
        item.write_graphs(tmp_path / which)
    assert (tmp_path / "original" / "A.png").read_bytes() == \
        (tmp_path / "pickled" / "A.png").read_bytes()
    stopped = milvastrin.run_many([GENESIS], compounds={"A": CISPLATIN})[0]
    assert pickle.loads(pickle.dumps(stopped)).to_dict() == stopped.to_dict()


def test_plate_time_and_wavelength_are_values():
    plate = milvastrin.read_plate(GENESIS)
    assert plate.time.tzinfo is None and plate.time.second == 0
    assert plate.wavelength_text is not None
    assert isinstance(plate.wavelength, float)
    assert plate.wavelength == float(plate.wavelength_text.split()[0])


def test_every_public_function_and_method_has_type_hints_and_a_docstring():
    def check(function, name):
        signature = inspect.signature(function)
        assert signature.return_annotation is not signature.empty, name
        for parameter in signature.parameters.values():
            if parameter.name not in ("self", "cls"):
                assert parameter.annotation is not parameter.empty, (name, parameter.name)
        assert function.__doc__ and function.__doc__.strip(), name

    for name in milvastrin.__all__:
        item = getattr(milvastrin, name)
        if inspect.isfunction(item):
            check(item, name)
        elif inspect.isclass(item) and not issubclass(item, BaseException):
            assert item.__doc__, name
            for member, value in vars(item).items():
                if not member.startswith("_") and inspect.isfunction(value):
                    check(value, name + "." + member)
                if isinstance(value, classmethod):
                    check(value.__func__, name + "." + member)
