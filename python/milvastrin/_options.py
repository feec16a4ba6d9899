"""The run options of the module, spelled out once: each keyword, the
command-line option it stands for, what it takes and its documentation.

A new option of the tool is added here (and to the signatures of ``run``,
``iter_runs`` and ``run_many``, which a test holds to this table)."""

from __future__ import annotations

import numbers
import os
from collections.abc import Iterable, Mapping
from dataclasses import dataclass
from typing import Any

from . import _milvastrin
from ._errors import tool_call


@dataclass(frozen=True)
class Option:
    keyword: str
    flag: str
    kind: str  # "text", "number", "path", "switch", "wells", "edits", "compare", "fix"
    doc: str
    reads_file: bool = False  # the option changes how the plate file is read


RUN_OPTIONS: tuple[Option, ...] = (
    Option("layout", "--layout", "path",
           "A plate map file, in place of `control` and `compounds`; a Plate must be read "
           "with the same map.", reads_file=True),
    Option("time_zero", "--time-zero", "path",
           "The plate read when the drug was added (same format and layout): growth "
           "numbers in each compound's \"growth\"."),
    Option("method", "--method", "text", '"two-point", "linear" or "nonlinear".'),
    Option("model", "--model", "text", '"hill3" or "hill4" (of the nonlinear method).'),
    Option("y_scale", "--y-scale", "text", '"linear", "probit", "logit" or "log10".'),
    Option("x_scale", "--x-scale", "text", '"linear", "log10", "log5" or "log2".'),
    Option("ic50", "--ic50", "text", '"absolute" or "relative".'),
    Option("upper", "--upper", "number", "Upper percent of the two-point method (51 to 65)."),
    Option("lower", "--lower", "number", "Lower percent of the two-point method (35 to 49)."),
    Option("outlier_sd", "--outlier-sd", "number", "Outlier limit in SDs (1 to 3)."),
    Option("discard_outliers", "--discard-outliers", "switch",
           "Discard the outliers found before the fit."),
    Option("units", "--units", "text", 'Units of the IC50 ("ug/ml", "nM", ...).'),
    Option("digits", "--digits", "number", "Digits of the IC50 texts (0 to 19)."),
    Option("discard", "--discard", "wells", 'Wells left out ("B3" or a list of well names).'),
    Option("set", "--set", "edits", "Absorbances set by hand: well name -> value."),
    Option("seed", "--seed", "number",
           "Seed of the bootstrap (0 to 2**64 - 1); drawn and reported when not given."),
    Option("threads", "--threads", "number",
           "Threads: of the bootstrap in `run`, plates at once in `run_many` and "
           "`iter_runs`; 0 or None means all cores."),
    Option("csv_line", "--csv-line", "number", "Line of plate row A in a delimited file.",
           reads_file=True),
    Option("csv_start", "--csv-start", "number", "Field of column 1 in a delimited file.",
           reads_file=True),
    Option("csv_delimiter", "--csv-delimiter", "text", "Field delimiter of a delimited file.",
           reads_file=True),
    Option("reference_start", "--reference-start", "number",
           "Field of the reference block subtracted from the plate (delimited files).",
           reads_file=True),
    Option("compare", "--compare", "compare",
           "Compare the compounds' curves two by two (True), or each with the compound "
           "named (``--compare-to``): EC50 ratios and F tests in the result's "
           "\"comparisons\"."),
    Option("shared", "--shared", "text",
           '"slope": one slope for both curves of a comparison (the relative potency).'),
    Option("fix", "--fix", "fix",
           'Parameters of the hill4 curve held at a value, such as {"bottom": 0, "top": 100} '
           '(bottom, top, ec50, slope); they get no standard error.'),
)

BY_KEYWORD = {option.keyword: option for option in RUN_OPTIONS}
FILE_KEYWORDS = tuple(option.keyword for option in RUN_OPTIONS if option.reads_file)
# Keywords of read_plate: what reading the file needs.
READ_KEYWORDS = FILE_KEYWORDS

TEST_INFO = {
    "test_name": "--test-name",
    "test_date": "--test-date",
    "cell_line": "--cell-line",
    "researcher": "--researcher",
    "cell_concentration": "--cell-concentration",
    "wavelength": "--wavelength",
    "comments": "--comments",
}


def given(names: Mapping[str, Any], keywords: Iterable[str] = BY_KEYWORD) -> dict[str, Any]:
    """The options of a call's locals() that are not None."""
    return {key: names[key] for key in keywords if names.get(key) is not None}


def parameters_doc(keywords: Iterable[str] = BY_KEYWORD) -> str:
    """The numpydoc lines of the options, for the functions' docstrings."""
    lines = []
    for key in keywords:
        option = BY_KEYWORD[key]
        lines.append("%s : optional\n    %s (``%s``)" % (key, option.doc, option.flag))
    return "\n".join(lines)


def check_path(value: Any, what: str) -> str:
    if isinstance(value, bytes) or not isinstance(value, (str, os.PathLike)):
        raise TypeError("%s must be a str or an os.PathLike path, not %s"
                        % (what, type(value).__name__))
    path = os.fspath(value)
    if not isinstance(path, str):
        raise TypeError("%s must be a str or an os.PathLike path, not %s"
                        % (what, type(path).__name__))
    return path


def number_text(value: Any, what: str) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError("%s must be a number, not %s" % (what, type(value).__name__))
    if isinstance(value, numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _text(value: Any, what: str) -> str:
    if not isinstance(value, str):
        raise TypeError("%s must be a str, not %s" % (what, type(value).__name__))
    return value


def _wells(value: Any) -> list[str]:
    if isinstance(value, str):
        return [value]
    if not isinstance(value, Iterable) or isinstance(value, (bytes, Mapping)):
        raise TypeError("discard must be a well name or a list of well names, not %s"
                        % type(value).__name__)
    return [_text(well, "discard: a well name") for well in value]


def option_args(keywords: Mapping[str, Any]) -> list[str]:
    """The tool's arguments of the given options."""
    args = []
    for key, value in keywords.items():
        option = BY_KEYWORD[key]
        if option.kind == "switch":
            if not isinstance(value, bool):
                raise TypeError("%s must be True or False" % key)
            if value:
                args.append(option.flag)
        elif option.kind == "compare":
            if isinstance(value, bool):
                if value:
                    args.append(option.flag)
            else:
                args.append("--compare-to=" + _text(value, "compare (True or a compound name)"))
        elif option.kind == "fix":
            if not isinstance(value, Mapping):
                raise TypeError("fix must map parameter names to numbers, not %s"
                                % type(value).__name__)
            if value:
                args.append(option.flag + "=" + ",".join(
                    "%s=%s" % (_text(name, "fix: a parameter name"),
                               number_text(number, "fix[%r]" % (name,)))
                    for name, number in value.items()))
        elif option.kind == "wells":
            args += [option.flag + "=" + well for well in _wells(value)]
        elif option.kind == "edits":
            if not isinstance(value, Mapping):
                raise TypeError("set must be a mapping of well name to absorbance, not %s"
                                % type(value).__name__)
            for well, number in value.items():
                args.append("%s=%s=%s" % (option.flag, _text(well, "set: a well name"),
                                          number_text(number, "set[%r]" % (well,))))
        elif option.kind == "path":
            args.append(option.flag + "=" + check_path(value, key))
        elif option.kind == "number":
            args.append(option.flag + "=" + number_text(value, key))
        else:
            args.append(option.flag + "=" + _text(value, key))
    return args


def compound_args(control: Any, compounds: Any) -> list[str]:
    args = []
    if control is not None:
        args.append("--control=" + _text(control, "control (a row letter)"))
    if compounds is None:
        return args
    if not isinstance(compounds, Mapping):
        raise TypeError("compounds must be a mapping of row letter to (name, doses), not %s"
                        % type(compounds).__name__)
    for row, compound in compounds.items():
        _text(row, "compounds: a row letter")
        if isinstance(compound, (str, bytes)) or not isinstance(compound, Iterable):
            raise TypeError("compounds: row %r needs a pair (name, doses)" % (row,))
        compound = tuple(compound)
        if len(compound) != 2:
            raise TypeError("compounds: row %r needs a pair (name, doses)" % (row,))
        name, doses = compound
        _text(name, "compounds: row %r's name" % (row,))
        if not isinstance(doses, str):
            if not isinstance(doses, Iterable) or isinstance(doses, bytes):
                raise TypeError("compounds: row %r's doses must be a text or a sequence of "
                                "numbers" % (row,))
            doses = "; ".join(number_text(dose, "a dose of row %r" % (row,)) for dose in doses)
        args.append("--compound=%s=%s@%s" % (row, name, doses))
    return args


def run_args(control: Any, compounds: Any, keywords: Mapping[str, Any]) -> list[str]:
    return compound_args(control, compounds) + option_args(keywords)


def plate_arg(path: str) -> str:
    # A file named like an option stays a file for the tool's parser.
    return "./" + path if path.startswith("-") else path


def encoded(args: Iterable[str]) -> list[bytes]:
    # As bytes, so that a path whose name is not UTF-8 (a str holding
    # surrogate escapes) reaches the engine as the file system's own bytes.
    return [os.fsencode(arg) for arg in args]


def parse(args: list[str], path: str, parser: Any = None) -> Any:
    """The engine's options of args for the plate file path."""
    parser = parser or _milvastrin.parse
    layout = next((arg[len("--layout="):] for arg in args if arg.startswith("--layout=")), None)
    return tool_call(parser, encoded(list(args) + ["--", plate_arg(path)]), paths=(layout,))
