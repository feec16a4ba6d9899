"""Milvastrin's IC50 calculation for Python: the engine of the window and of
milvastrin-cli, with the tool's options, checks and results.

    >>> import milvastrin
    >>> result = milvastrin.run("plate.txt", "H", {"A": ("Cisplatin", "100; 10; 1; 0.1")}, seed=1)
    >>> result.compounds[0]["ic50"]

Every keyword takes the command-line option of the same name (``y_scale`` is
``--y-scale``); ``None`` leaves the tool's default. Errors in the options or
an unusable file raise ``ValueError`` with the tool's one-line text; a run
that stops raises ``RunStopped`` carrying the partial result.
"""

import copy
import json
import numbers
import os

from . import _milvastrin

__all__ = ["Plate", "Result", "RunStopped", "read_plate", "run", "run_many", "pool", "fit"]

# Keyword -> option of milvastrin-cli.
_VALUED = {
    "method": "--method",
    "model": "--model",
    "layout": "--layout",
    "y_scale": "--y-scale",
    "x_scale": "--x-scale",
    "ic50": "--ic50",
    "upper": "--upper",
    "lower": "--lower",
    "outlier_sd": "--outlier-sd",
    "units": "--units",
    "digits": "--digits",
    "seed": "--seed",
    "threads": "--threads",
}
_CSV = {"csv_line": "--csv-line", "csv_start": "--csv-start", "csv_delimiter": "--csv-delimiter"}
_TEST_INFO = {
    "test_name": "--test-name",
    "test_date": "--test-date",
    "cell_line": "--cell-line",
    "researcher": "--researcher",
    "cell_concentration": "--cell-concentration",
    "wavelength": "--wavelength",
    "comments": "--comments",
}
_RUN_KEYWORDS = set(_VALUED) | set(_CSV) | {"discard_outliers", "discard", "set"}


class RunStopped(Exception):
    """The run stopped (a row check or a floating-point trap); ``result`` holds
    what it had computed, as the tool's output of a stopped run does."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


def _number_text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return str(value)
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    return str(value)


def _plate_path(path):
    path = os.fspath(path)
    # A file named like an option stays a file for the tool's parser.
    return "./" + path if path.startswith("-") else path


def _valued_args(keywords, table):
    args = []
    for key, option in table.items():
        value = keywords.get(key)
        if value is not None:
            args.append(option + "=" + _number_text(value))
    return args


def _options_args(control, compounds, keywords):
    unknown = set(keywords) - _RUN_KEYWORDS
    if unknown:
        raise TypeError("unknown keyword argument(s): " + ", ".join(sorted(unknown)))
    args = []
    if control is not None:
        args.append("--control=" + str(control))
    for row, compound in (compounds or {}).items():
        if isinstance(compound, str) or len(compound) != 2:
            raise TypeError("compounds: row %r needs a pair (name, doses)" % (row,))
        name, doses = compound
        if not isinstance(doses, str):
            doses = "; ".join(_number_text(dose) for dose in doses)
        args.append("--compound=%s=%s@%s" % (row, name, doses))
    args += _valued_args(keywords, _VALUED)
    args += _valued_args(keywords, _CSV)
    discard_outliers = keywords.get("discard_outliers")
    if discard_outliers is not None:
        if not isinstance(discard_outliers, bool):
            raise TypeError("discard_outliers must be True or False")
        if discard_outliers:
            args.append("--discard-outliers")
    discard = keywords.get("discard") or ()
    if isinstance(discard, str):
        discard = [discard]
    for well in discard:
        args.append("--discard=" + str(well))
    for well, value in (keywords.get("set") or {}).items():
        args.append("--set=%s=%s" % (well, _number_text(value)))
    return args


def _tool_args(args):
    # As bytes, so that a path whose name is not UTF-8 (a str holding
    # surrogate escapes) reaches the engine as the file system's own bytes.
    return [os.fsencode(arg) for arg in args]


def _parse(args, path, parser=_milvastrin.parse):
    return parser(_tool_args(list(args) + ["--", _plate_path(path)]))


class Plate:
    """A plate file as read: ``absorbance`` (8 x 12, or the plate map's size;
    a NumPy array when NumPy is installed), ``kind`` ("genesis", "procedure-summary", "delimited"),
    ``path``, ``test_name``, ``wavelength``, ``comments`` (None when the file
    gives none) and ``time``, the file's modification time."""

    def __init__(self, loaded, csv_args):
        self._loaded = loaded
        self._csv_args = csv_args
        self.path = loaded.path
        self.kind = loaded.kind
        self.test_name = loaded.test_name
        self.wavelength = loaded.wavelength
        self.comments = loaded.comments
        self.time = loaded.time
        rows = loaded.absorbance
        try:
            import numpy
        except ImportError:
            self.absorbance = rows
        else:
            self.absorbance = numpy.array(rows, dtype=float)

    def __repr__(self):
        return "<milvastrin.Plate %s (%s)>" % (self.path, self.kind)


def read_plate(path, csv_line=None, csv_start=None, csv_delimiter=None, layout=None):
    """Reads a plate-reader export or a delimited text file, as the tool does;
    with a plate map (layout) the plate has the map's size (16 x 24 for a
    384-well map)."""
    csv_args = _valued_args(
        {"csv_line": csv_line, "csv_start": csv_start, "csv_delimiter": csv_delimiter}, _CSV
    )
    layout_args = _valued_args({"layout": layout}, {"layout": "--layout"})
    options = _parse(csv_args + layout_args, path, _milvastrin.parse_file_options)
    return Plate(_milvastrin.read_plate(options), csv_args)


class Result:
    """One plate's run. ``to_dict()`` is the object ``milvastrin-cli
    --format json`` prints for it; ``compounds``, ``control``,
    ``plate_quality``, ``messages``, ``seed``, ``completed``, ``error`` and
    ``file`` are its parts."""

    def __init__(self, file_run):
        self._run = file_run
        self._dict = json.loads(file_run.json())
        self.file = self._dict["file"]
        self.completed = self._dict["completed"]
        self.error = self._dict["error"]
        self.compounds = self._dict["compounds"]
        self.control = self._dict["control"]
        self.plate_quality = self._dict["plate_quality"]
        self.messages = self._dict["messages"]
        self.seed = self._dict["settings"]["seed"]

    def to_dict(self):
        return copy.deepcopy(self._dict)

    def to_csv(self):
        """The tool's --format csv output of this plate, header included."""
        return self._run.csv()

    def to_dataframe(self):
        """One row per compound with the tool's CSV columns (pandas)."""
        import io

        import pandas

        return pandas.read_csv(
            io.StringIO(self.to_csv()),
            dtype={"file": str, "row": str, "name": str, "messages": str},
            keep_default_na=False,
            na_values={
                column: [""]
                for column in ("ic50", "ci_low", "ci_high", "imax", "r2", "response_level",
                               "z_prime", "extrapolated")
            },
            float_precision="round_trip",
        )

    def write_report(self, path, test_info=None):
        """The one-page PDF report, drawn as ``--report`` draws it. test_info:
        a mapping of test_name, test_date, cell_line, researcher,
        cell_concentration, wavelength, comments."""
        test_info = dict(test_info or {})
        unknown = set(test_info) - set(_TEST_INFO)
        if unknown:
            raise TypeError("unknown test_info key(s): " + ", ".join(sorted(unknown)))
        self._check_completed()
        args = ["--report=" + os.fspath(path)] + _valued_args(test_info, _TEST_INFO)
        self._run.write_files(_tool_args(args))

    def write_graphs(self, folder, format="png"):
        """Each compound's graph as folder/<row>.<format>, as ``--graphs``
        writes them; format png, svg or pdf."""
        self._check_completed()
        self._run.write_files(
            _tool_args(["--graphs=" + os.fspath(folder), "--graph-format=" + str(format)]))

    def _check_completed(self):
        if not self.completed:
            raise ValueError("the run did not complete; the tool writes no report or graphs then")

    def __repr__(self):
        state = "completed" if self.completed else "stopped"
        return "<milvastrin.Result %s, %d compounds, %s>" % (self.file, len(self.compounds), state)


def _stop_text(file_run):
    if file_run.run_error is not None:
        return "calculation stopped: " + file_run.run_error
    return "calculation stopped at the row checks (see the messages)"


def run(plate_or_path, control=None, compounds=None, **options):
    """Runs one plate (a Plate or a file path) with the tool's options:
    layout (a plate map file, in place of control and compounds; a Plate
    must be read with the same map), method, model, y_scale, x_scale, ic50,
    upper, lower, outlier_sd,
    discard_outliers, units, digits, discard (well names), set (well ->
    absorbance), seed, threads (of the bootstrap), and for a path csv_line,
    csv_start, csv_delimiter.
    compounds maps a row letter to (name, doses), doses as the tool's text
    "1000; 100; 10; 1" or a sequence of four numbers."""
    if isinstance(plate_or_path, Plate):
        if any(options.get(key) is not None for key in _CSV):
            raise ValueError("csv_line, csv_start, csv_delimiter: the plate is read already")
        plate = plate_or_path
        args = _options_args(control, compounds, options) + plate._csv_args
        file_run = _milvastrin.run_plate(_parse(args, plate.path), plate._loaded)
    else:
        args = _options_args(control, compounds, options)
        parsed = _parse(args, plate_or_path)
        file_run = _milvastrin.run_plate(parsed, _milvastrin.read_plate(parsed))
    result = Result(file_run)
    if not result.completed:
        raise RunStopped(_stop_text(file_run), result)
    return result


def run_many(paths, threads=None, control=None, compounds=None, **options):
    """Runs plate files concurrently, each with the same options as run().
    Returns one Result per path, in order. A file that cannot be used or a
    run that stops does not stop the others: its Result has completed False
    and error set, and to_dict() is the record the tool prints for it."""
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int)
                                or threads < 1):
        raise ValueError("threads must be a whole number from 1")
    args = _options_args(control, compounds, options)
    parsed = [_parse(args, path) for path in paths]
    return [Result(r) for r in _milvastrin.run_files(parsed, threads or 0)]


def pool(results, include_extrapolated=False):
    """The pooled table of --pool over results: one dict per compound name
    found on two or more completed plates (--pool-include-extrapolated with
    include_extrapolated)."""
    results = list(results)
    units = None
    for result in results:
        theirs = result._dict["settings"]["units"]
        if units is not None and theirs != units:
            raise ValueError("IC50s in %s and in %s cannot be pooled" % (theirs, units))
        units = theirs
    pooled = _milvastrin.pooled_json([result._run for result in results],
                                     bool(include_extrapolated))
    return json.loads(pooled)["pooled"]


def fit(doses, responses=None, model="hill4", level=None, dose="dose", response="response"):
    """The four-parameter fit of "milvastrin-cli fit" (hill3: b0 held at 0) of
    doses and responses (lists or NumPy arrays), or of a DataFrame's columns
    dose and response. A dict: b0, b1, ec50, slope, se, ec50_ci, rss, df,
    sigma, r2, n, level, level_dose, level_beyond (see docs/fit.md)."""
    if responses is None:
        table = doses
        doses, responses = table[dose], table[response]
    doses = [float(d) for d in doses]
    responses = [float(r) for r in responses]
    text = _milvastrin.fit_json(doses, responses, model,
                                None if level is None else float(level))
    result = json.loads(text)["fits"][0]
    result.pop("name", None)
    return result
