"""Plates as read from their files, or made from numbers."""

from __future__ import annotations

import datetime
import math
import numbers
import os
import re
from collections.abc import Sequence
from typing import Any, Optional, Union

from . import _milvastrin, _options
from ._errors import tool_call

__all__ = ["Plate", "read_plate"]

PathLike = Union[str, "os.PathLike[str]"]


def _number(text: Optional[str]) -> Optional[float]:
    """The number a text starts with ("570 nm" -> 570.0), None without one."""
    if text is None:
        return None
    found = re.match(r"\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)", text)
    return float(found.group(1)) if found else None


def _read_only(rows: list[list[float]]) -> Any:
    try:
        import numpy
    except ImportError:
        return tuple(tuple(row) for row in rows)
    array = numpy.array(rows, dtype=float)
    array.flags.writeable = False
    return array


class Plate:
    """A plate as read from a plate-reader export or delimited text file.

    Attributes
    ----------
    absorbance : numpy.ndarray or tuple of tuples
        The readings as the run takes them (reference subtracted), 8 x 12 or
        the plate map's size, each the double nearest to its text (a number
        given to :meth:`from_array` comes back unchanged); read-only (a NumPy array whose ``writeable``
        flag is off, or nested tuples without NumPy). To run on other
        numbers, build a plate with :meth:`Plate.from_array` or pass
        ``set={well: value}`` to :func:`run`.
    kind : str
        "genesis", "procedure-summary" or "delimited".
    path : str
        The file as given (the name given to :meth:`from_array`).
    test_name, comments : str or None
        What the file says, None when it says nothing.
    wavelength : float or None
        The file's wavelength as a number (nm); ``wavelength_text`` as written.
    time : datetime.datetime or None
        The file's modification time (local time, to the minute); None for a
        plate made from numbers.

    Plates can be pickled: the copy holds the same numbers in full precision.
    """

    __slots__ = ("_loaded", "_read_args")

    def __init__(self, loaded: Any, read_args: Sequence[str] = ()) -> None:
        self._loaded = loaded
        self._read_args = list(read_args)

    @classmethod
    def from_array(cls, values: Any, name: str = "<array>", *,
                   layout: Optional[PathLike] = None) -> "Plate":
        """A plate holding the given absorbances.

        Parameters
        ----------
        values : array_like
            Rows of absorbances: 8 x 12, or the plate map's size with
            `layout`. Each number is taken as Python writes it (``repr``)
            and read as the tool reads a delimited file holding that text.
        name : str
            The plate's name: the "file" of its results.
        layout : str or os.PathLike, optional
            The plate map the plate will run with.

        Returns
        -------
        Plate

        Raises
        ------
        TypeError
            When values are not rows of numbers.
        MilvastrinError
            When a value is not finite or the rows do not fit the plate.
        """
        if not isinstance(name, str):
            raise TypeError("name must be a str, not %s" % type(name).__name__)
        if hasattr(values, "tolist"):
            values = values.tolist()
        if isinstance(values, (str, bytes)) or not isinstance(values, Sequence):
            raise TypeError("values must be rows of numbers (a 2-D array or list of lists)")
        rows = []
        for r, row in enumerate(values):
            if isinstance(row, (str, bytes)) or not isinstance(row, Sequence):
                raise TypeError("values must be rows of numbers (a 2-D array or list of lists)")
            texts = []
            for c, value in enumerate(row):
                if isinstance(value, bool) or not isinstance(value, numbers.Real):
                    raise TypeError("values[%d][%d] must be a number, not %s"
                                    % (r, c, type(value).__name__))
                if not math.isfinite(value):
                    raise _options_error("%s: row %d, column %d: %r is not a finite number"
                                         % (name, r + 1, c + 1, value))
                texts.append(repr(float(value)))
            rows.append(texts)
        layout_args = _options.option_args(_options.given({"layout": layout}))
        options = _options.parse(layout_args, name, _milvastrin.parse_file_options)
        loaded = tool_call(_milvastrin.plate_from_rows, options, name, rows)
        return cls(loaded)

    @property
    def absorbance(self) -> Any:
        return _read_only(self._loaded.absorbance)

    @property
    def kind(self) -> str:
        return self._loaded.kind

    @property
    def path(self) -> str:
        return self._loaded.path

    @property
    def test_name(self) -> Optional[str]:
        return self._loaded.test_name

    @property
    def comments(self) -> Optional[str]:
        return self._loaded.comments

    @property
    def wavelength(self) -> Optional[float]:
        return _number(self._loaded.wavelength)

    @property
    def wavelength_text(self) -> Optional[str]:
        return self._loaded.wavelength

    @property
    def time(self) -> Optional[datetime.datetime]:
        text = self._loaded.time
        if not text:
            return None
        return datetime.datetime.strptime(text, "%d/%m/%Y %H:%M")

    def __reduce__(self) -> Any:
        return (Plate, (self._loaded, self._read_args))

    def __repr__(self) -> str:
        return "<milvastrin.Plate %s (%s)>" % (self.path, self.kind)


def _options_error(text: str) -> Exception:
    from ._errors import MilvastrinError

    return MilvastrinError(text)


def read_plate(path: PathLike, *, csv_line: Optional[int] = None,
               csv_start: Optional[int] = None, csv_delimiter: Optional[str] = None,
               reference_start: Optional[int] = None,
               layout: Optional[PathLike] = None) -> Plate:
    """Reads a plate-reader export or a delimited text file as the tool does.

    Parameters
    ----------
    path : str or os.PathLike
        The plate file.
    csv_line, csv_start, csv_delimiter, reference_start : optional
        How a delimited file is read (``--csv-line``, ``--csv-start``,
        ``--csv-delimiter``, ``--reference-start``).
    layout : str or os.PathLike, optional
        A plate map: the plate has the map's size (16 x 24 for 384 wells).

    Returns
    -------
    Plate

    Raises
    ------
    FileNotFoundError
        When there is no such file.
    MilvastrinError
        When the tool would refuse the file or the options (its text).
    TypeError
        When path is not a str or os.PathLike (bytes are refused).
    """
    path = _options.check_path(path, "path")
    keywords = _options.given(locals(), _options.READ_KEYWORDS)
    read_args = _options.option_args({k: v for k, v in keywords.items() if k != "layout"})
    args = _options.option_args(keywords)
    options = _options.parse(args, path, _milvastrin.parse_file_options)
    return Plate(tool_call(_milvastrin.read_plate, options, paths=(path,)), read_args)
