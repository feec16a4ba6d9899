"""Runs of the plates of a long table (one line per well reading)."""

from __future__ import annotations

import os
from collections.abc import Iterable, Iterator, Mapping, Sequence
from typing import Any, Literal, Optional, Union

from . import _milvastrin, _options
from ._errors import tool_call
from ._result import Result

__all__ = ["run_table"]

PathLike = Union[str, "os.PathLike[str]"]
TypeRules = Union[Mapping[str, str], Sequence["tuple[str, str]"]]


def _table_args(columns: Optional[Mapping[str, str]], types: Optional[TypeRules],
                plate_size: Optional[int], unsorted: bool,
                max_table_size: Union[int, str, None]) -> list[str]:
    args = []
    if columns:
        if not isinstance(columns, Mapping):
            raise TypeError("columns must be a mapping of plate, well, value, type, name, dose "
                            "to the table's column names, not %s" % type(columns).__name__)
        args.append("--columns=" + ",".join("%s=%s" % item for item in columns.items()))
    if types:
        # A mapping, or pairs (type, pattern) in their order: the first match wins.
        items = types.items() if isinstance(types, Mapping) else types
        args.append("--types=" + ",".join("%s=%s" % (kind, pattern) for kind, pattern in items))
    if plate_size is not None:
        args.append("--plate-size=" + _options.number_text(plate_size, "plate_size"))
    if not isinstance(unsorted, bool):
        raise TypeError("unsorted must be True or False")
    if unsorted:
        args.append("--unsorted")
    if max_table_size is not None:
        args.append("--max-table-size=" + _options.number_text(max_table_size, "max_table_size"))
    return args


def run_table(table: Any, columns: Optional[Mapping[str, str]] = None,
              types: Optional[TypeRules] = None, plate_size: Optional[int] = None,
              unsorted: bool = False, max_table_size: Union[int, str, None] = None, *,
              method: Optional[Literal["two-point", "linear", "nonlinear"]] = None,
              model: Optional[Literal["hill3", "hill4"]] = None,
              y_scale: Optional[Literal["linear", "probit", "logit", "log10"]] = None,
              x_scale: Optional[Literal["linear", "log10", "log5", "log2"]] = None,
              ic50: Optional[Literal["absolute", "relative"]] = None,
              upper: Optional[int] = None, lower: Optional[int] = None,
              outlier_sd: Optional[int] = None, discard_outliers: Optional[bool] = None,
              units: Optional[str] = None, digits: Optional[int] = None,
              discard: Union[str, Iterable[str], None] = None,
              set: Optional[Mapping[str, Union[float, str]]] = None,
              seed: Optional[int] = None, threads: Optional[int] = None) -> Iterator[Result]:
    """Runs every plate of a long table as ``milvastrin-cli --table`` does.

    Parameters
    ----------
    table : str, os.PathLike or pandas.DataFrame
        The table: one line per well reading, columns plate, well, value,
        type, name, dose (see docs/tables.md).
    columns : mapping, optional
        plate, well, value, type, name, dose -> the table's column names.
    types : mapping or sequence of pairs, optional
        cells, medium, compound, empty -> the table's own words ('*' matches
        any run of characters; pairs in order, the first match wins).
    plate_size : int, optional
        96, 384 or 1536: needed when wells are positions counted row-wise.
    unsorted : bool
        A plate's lines may be spread over the table (held in memory).
    max_table_size : int or str, optional
        Largest table read ("500M"; default 4G).
    method, model, y_scale, x_scale, ic50, upper, lower, outlier_sd, discard_outliers, units, digits, discard, set, seed, threads :
        As for :func:`run`; each applies to every plate.

    Returns
    -------
    generator of Result
        One result per plate in the order of the table (``result.plate`` its
        identifier); a plate that breaks a map rule or whose run stops gives a
        Result with ``completed`` False and ``error`` set.

    Raises
    ------
    FileNotFoundError
        When the table does not exist.
    MilvastrinError
        For options the tool refuses, and a fault of the table itself when it
        is met.
    TypeError
        When an argument has the wrong type.
    """
    keywords = _options.given(locals(), (
        "method", "model", "y_scale", "x_scale", "ic50", "upper", "lower", "outlier_sd",
        "discard_outliers", "units", "digits", "discard", "set", "seed", "threads"))
    args = _options.option_args(keywords)
    args += _table_args(columns, types, plate_size, unsorted, max_table_size)
    if hasattr(table, "to_csv"):
        options = tool_call(_milvastrin.parse,
                            _options.encoded(args + ["--table=<DataFrame>"]))
        data = table.to_csv(index=False).encode("utf-8")
        runs = tool_call(_milvastrin.table_runs_of_bytes, options, data)
    else:
        path = _options.check_path(table, "table")
        options = tool_call(_milvastrin.parse, _options.encoded(args + ["--table=" + path]))
        runs = tool_call(_milvastrin.table_runs, options, paths=(path,))
    return _results(runs, args)


def _results(runs: Any, args: list[str]) -> Iterator[Result]:
    while True:
        file_run = tool_call(next, runs, None)
        if file_run is None:
            return
        yield Result(file_run, args=args)
