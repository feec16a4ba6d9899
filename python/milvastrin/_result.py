"""One plate's run: the tool's record of it, its tables and its files."""

from __future__ import annotations

import copy
import html
import json
import os
import tempfile
from collections.abc import Mapping
from typing import Any, Optional, Union

from . import _milvastrin, _options
from ._errors import MilvastrinError, tool_call

__all__ = ["Result"]

# Columns of a run with a time-zero plate that hold numbers only.
_GROWTH_NUMBERS = {"tz", "grinf", "hgr", "grmax", "gr_aoc", "gr_r2"}

PathLike = Union[str, "os.PathLike[str]"]


class Result:
    """One plate's run.

    ``to_dict()`` is the object ``milvastrin-cli --format json`` prints for
    the plate; the attributes are its parts.

    Attributes
    ----------
    file : str
        The plate file (or the name of a plate made from numbers).
    completed : bool
        The run went through; when False, ``error`` says why.
    error : str or None
        Why the run stopped or the file could not be used; None when completed.
    compounds : list of dict
        One dict per compound row: "row", "name", "method", "ic50",
        "extrapolated", "ci_low", "ci_high", "imax", "r2", "response_level",
        texts ("title", "ic50_text", "interval_text", "grid"), "doses" (one
        dict per dose: "concentration", "mean", "sd", "inhibition",
        "well_inhibition") and "points" ("concentration", "inhibition",
        "used"). Numbers the run did not compute are None.
    control : dict or None
        "row", "cells_mean", "cells_sd", "medium_mean", "medium_sd" and labels.
    plate_quality : dict or None
        "z_prime", "cv_cells", "cv_medium".
    messages : list of dict
        {"kind": "warning" or "error", "text": ...} in the order told.
    settings : dict
        The options the plate ran with; ``seed`` is ``settings["seed"]``.

    Results can be pickled. A result rebuilt by :meth:`from_dict` has the
    record only: it draws no report or graphs and has no per-well table.
    """

    def __init__(self, file_run: Any = None, *, record: Optional[Mapping[str, Any]] = None,
                 args: Optional[list[str]] = None, csv: Optional[str] = None) -> None:
        self._run = file_run
        self._args = list(args or [])
        if file_run is not None:
            self._json = file_run.json()
            self._dict = json.loads(self._json)
            self._csv = None
        else:
            self._dict = copy.deepcopy(dict(record or {}))
            self._json = None
            self._csv = csv
        # The plate a pickled result runs again on; a live one has it in its run.
        self._plate: Any = None

    @classmethod
    def from_dict(cls, record: Mapping[str, Any]) -> "Result":
        """A result holding a saved record (one object of ``--format json``
        or a line of ``--format jsonl``, or ``Result.to_dict()``).

        Raises
        ------
        TypeError
            When record is not a mapping.
        MilvastrinError
            When it is no plate record (the text ``milvastrin-cli pool`` gives).
        """
        if not isinstance(record, Mapping):
            raise TypeError("record must be a dict of a plate's result, not %s"
                            % type(record).__name__)
        # The tool's own check of a saved record.
        tool_call(_milvastrin.pooled_json_of_saved, [("record", json.dumps(dict(record)))],
                  False)
        return cls(record=record)

    @property
    def file(self) -> str:
        return self._dict["file"]

    @property
    def plate(self) -> Optional[str]:
        """The plate's identifier in a long table (:func:`run_table`), else None."""
        return self._dict.get("plate")

    @property
    def completed(self) -> bool:
        return self._dict["completed"]

    @property
    def error(self) -> Optional[str]:
        return self._dict.get("error")

    @property
    def compounds(self) -> list[dict[str, Any]]:
        return self._dict.get("compounds", [])

    @property
    def comparisons(self) -> Optional[list[dict[str, Any]]]:
        """The compounds compared two by two (with ``compare=``), else None."""
        value: Optional[list[dict[str, Any]]] = self._dict.get("comparisons")
        return value

    @property
    def control(self) -> Optional[dict[str, Any]]:
        return self._dict.get("control")

    @property
    def plate_quality(self) -> Optional[dict[str, Any]]:
        return self._dict.get("plate_quality")

    @property
    def messages(self) -> list[dict[str, str]]:
        return self._dict.get("messages", [])

    @property
    def settings(self) -> dict[str, Any]:
        return self._dict.get("settings", {})

    @property
    def seed(self) -> Optional[int]:
        """The seed of the bootstrap: given, or drawn and reported."""
        return self.settings.get("seed")

    def to_dict(self) -> dict[str, Any]:
        """The tool's JSON object of this plate (a copy)."""
        return copy.deepcopy(self._dict)

    def to_json(self) -> str:
        """The tool's --format jsonl line of this plate, without its line end."""
        return self._json if self._json is not None else json.dumps(self._dict)

    def to_csv(self) -> str:
        """The tool's --format csv output of this plate, header included.

        Raises
        ------
        MilvastrinError
            For a result rebuilt from a record alone.
        """
        if self._run is not None:
            return self._run.csv()
        if self._csv is None:
            raise MilvastrinError("a result rebuilt from its record has no CSV; "
                                  "use to_dataframe() or run the plate again")
        return self._csv

    def to_dataframe(self) -> Any:
        """One row per compound with the tool's CSV columns (pandas)."""
        import io

        import pandas

        text = self.to_csv()
        header = text.split("\r\n", 1)[0].split(",")
        # Growth numbers that may be empty; gi50 and the like keep ">100" as text.
        growth = [c for c in header if c in _GROWTH_NUMBERS or c[:3] in ("pg_", "gr_")]
        return pandas.read_csv(
            io.StringIO(text),
            dtype={"file": str, "row": str, "name": str, "messages": str, "auc_from": str},
            keep_default_na=False,
            na_values={
                column: [""]
                for column in ("ic50", "ci_low", "ci_high", "imax", "r2", "response_level",
                               "z_prime", "extrapolated", "auc", *growth)
            },
            float_precision="round_trip",
        )

    def doses_table(self) -> Any:
        """One row per compound and dose (pandas): file, row, name,
        concentration, mean, sd, inhibition."""
        from ._tables import doses_table

        return doses_table([self])

    def wells_table(self) -> Any:
        """One row per well of the plate the run used (pandas): file, well,
        absorbance (after ``set``), discarded, outlier, set_by_hand.

        Raises
        ------
        MilvastrinError
            For a result rebuilt from a record or of a file that could not be used.
        """
        from ._tables import wells_table

        return wells_table([self])

    def write_report(self, path: PathLike, test_info: Optional[Mapping[str, str]] = None
                     ) -> None:
        """Writes the PDF report, drawn as ``--report`` draws it (one page for
        the fixed design, as many as a plate map's compounds need).

        Parameters
        ----------
        path : str or os.PathLike
            The PDF file.
        test_info : mapping, optional
            Texts of the report: test_name, test_date, cell_line, researcher,
            cell_concentration, wavelength, comments.

        Raises
        ------
        MilvastrinError
            When the run did not complete or was rebuilt from a record.
        OSError
            When the file cannot be written.
        """
        test_info = dict(test_info or {})
        unknown = set(test_info) - set(_options.TEST_INFO)
        if unknown:
            raise TypeError("unknown test_info key(s): " + ", ".join(sorted(unknown)))
        path = _options.check_path(path, "path")
        args = ["--report=" + path] + [_options.TEST_INFO[key] + "=" + _options.number_text(
            value, key) for key, value in test_info.items() if value is not None]
        self._write_files(args)

    def write_graphs(self, folder: PathLike, format: str = "png") -> None:
        """Writes each compound's graph as folder/<row>.<format>, as
        ``--graphs`` writes them; format "png", "svg" or "pdf".

        Raises
        ------
        MilvastrinError
            When the run did not complete or was rebuilt from a record.
        OSError
            When a file cannot be written.
        """
        folder = _options.check_path(folder, "folder")
        self._write_files(["--graphs=" + folder, "--graph-format=" + str(format)])

    def _write_files(self, args: list[str]) -> None:
        if not self.completed:
            raise MilvastrinError("the run did not complete; the tool writes no report or "
                                  "graphs then")
        tool_call(self._live().write_files, _options.encoded(args))

    def _live(self) -> Any:
        """The engine's run, run again on the same plate and options for a
        result that was pickled."""
        if self._run is not None:
            return self._run
        if self._plate is None:
            raise MilvastrinError("a result rebuilt from its record holds no plate: run the "
                                  "plate again to draw its report, graphs or wells")
        args = list(self._args)
        if not any(arg.startswith("--seed=") for arg in args) and self.seed is not None:
            args.append("--seed=%d" % self.seed)
        options = _options.parse(args, self._plate.path)
        again = _milvastrin.run_plate(options, self._plate)
        if json.loads(again.json()) != self._dict:
            raise MilvastrinError("the run again differs from the result saved")
        self._run = again
        return again

    def _wells(self) -> list[tuple[str, float, bool, bool, bool]]:
        return list(self._live().wells)

    def __getstate__(self) -> dict[str, Any]:
        csv = self._csv
        if csv is None and self._run is not None:
            csv = self._run.csv()
        plate = self._plate if self._run is None else self._run.plate
        return {"record": self._dict, "json": self._json, "csv": csv, "args": self._args,
                "plate": plate}

    def __setstate__(self, state: dict[str, Any]) -> None:
        self._run = None
        self._dict = state["record"]
        self._json = state["json"]
        self._csv = state["csv"]
        self._args = state["args"]
        self._plate = state["plate"]

    def _repr_html_(self) -> str:
        state = "completed" if self.completed else "stopped: " + html.escape(self.error or "")
        parts = ["<div><b>%s</b> (%s)" % (html.escape(self.file), state)]
        columns = ["row", "name", "method", "ic50", "ci_low", "ci_high", "imax", "r2",
                   "extrapolated"]
        if self.compounds:
            parts.append("<table><tr>%s</tr>" % "".join(
                "<th>%s</th>" % column for column in columns))
            for compound in self.compounds:
                cells = []
                for column in columns:
                    value = compound.get(column)
                    if isinstance(value, float):
                        value = "%.4g" % value
                    cells.append("<td>%s</td>" % html.escape("" if value is None else str(value)))
                parts.append("<tr>%s</tr>" % "".join(cells))
            parts.append("</table>")
        for message in self.messages:
            parts.append("<p>%s: %s</p>" % (html.escape(message["kind"]),
                                            html.escape(message["text"])))
        if self.completed and (self._run is not None or self._plate is not None):
            parts.append(self._graphs_html())
        parts.append("</div>")
        return "".join(parts)

    def _graphs_html(self) -> str:
        try:
            with tempfile.TemporaryDirectory() as folder:
                self.write_graphs(folder, format="svg")
                graphs = []
                for name in sorted(os.listdir(folder)):
                    with open(os.path.join(folder, name), encoding="utf-8") as svg:
                        text = svg.read()
                    graphs.append(text[text.find("<svg"):])
        except (MilvastrinError, OSError):
            return ""
        return "".join('<div style="display:inline-block;width:360px">%s</div>' % graph
                       for graph in graphs)

    def __repr__(self) -> str:
        state = "completed" if self.completed else "stopped"
        return "<milvastrin.Result %s, %d compounds, %s>" % (self.file, len(self.compounds), state)
