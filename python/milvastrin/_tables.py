"""Results as pandas tables with nullable columns: a plate that failed
leaves its cells missing without turning flags into floats or seeds into
texts."""

from __future__ import annotations

from collections.abc import Iterable
from typing import TYPE_CHECKING, Any

from ._errors import MilvastrinError

if TYPE_CHECKING:
    from ._result import Result

__all__ = ["to_dataframe", "doses_table", "wells_table"]

_COMPOUND_NUMBERS = ("ic50", "ci_low", "ci_high", "imax", "r2", "response_level")


def _frame(rows: list[dict[str, Any]], dtypes: dict[str, str]) -> Any:
    import pandas

    columns = {name: pandas.array([row.get(name) for row in rows], dtype=dtype)
               for name, dtype in dtypes.items()}
    return pandas.DataFrame(columns, columns=list(dtypes))


def _results(results: Any) -> list["Result"]:
    from ._result import Result

    if isinstance(results, Result):
        return [results]
    if not isinstance(results, Iterable) or isinstance(results, (str, bytes)):
        raise TypeError("results must be Results, not %s" % type(results).__name__)
    results = list(results)
    for result in results:
        if not isinstance(result, Result):
            raise TypeError("results must be Results, not %s" % type(result).__name__)
    return results


def to_dataframe(results: Iterable["Result"]) -> Any:
    """One row per compound of every result, and one row for a plate that
    gave none (a file that could not be used, a run stopped early).

    Parameters
    ----------
    results : iterable of Result

    Returns
    -------
    pandas.DataFrame
        Columns file, completed, error, row, name, method, ic50, ci_low,
        ci_high, imax, r2, response_level, units, extrapolated, z_prime,
        seed. Numbers are ``Float64``, flags ``boolean``, the seed
        ``UInt64``, texts ``string``; missing values are ``pd.NA``.
    """
    dtypes = {"file": "string", "completed": "boolean", "error": "string", "row": "string",
              "name": "string", "method": "string"}
    dtypes.update({column: "Float64" for column in _COMPOUND_NUMBERS})
    dtypes.update({"units": "string", "extrapolated": "boolean", "z_prime": "Float64",
                   "seed": "UInt64"})
    rows = []
    for result in _results(results):
        plate = {"file": result.file, "completed": result.completed, "error": result.error,
                 "units": result.settings.get("units"), "seed": result.seed,
                 "z_prime": (result.plate_quality or {}).get("z_prime")}
        if not result.compounds:
            rows.append(plate)
        for compound in result.compounds:
            row = dict(plate)
            row.update({key: compound.get(key) for key in
                        ("row", "name", "method", "extrapolated") + _COMPOUND_NUMBERS})
            rows.append(row)
    return _frame(rows, dtypes)


def doses_table(results: Iterable["Result"]) -> Any:
    """One row per dose of every compound (pandas): file, row, name,
    concentration, mean, sd, inhibition."""
    dtypes = {"file": "string", "row": "string", "name": "string", "concentration": "Float64",
              "mean": "Float64", "sd": "Float64", "inhibition": "Float64"}
    rows = []
    for result in _results(results):
        for compound in result.compounds:
            for dose in compound.get("doses", []):
                rows.append({"file": result.file, "row": compound["row"],
                             "name": compound["name"], **dose})
    return _frame(rows, dtypes)


def wells_table(results: Iterable["Result"]) -> Any:
    """One row per well of the plates the runs used (pandas): file, well,
    absorbance (after ``set``), discarded, outlier, set_by_hand.

    Raises
    ------
    MilvastrinError
        For a result rebuilt from a record alone.
    """
    dtypes = {"file": "string", "well": "string", "absorbance": "Float64",
              "discarded": "boolean", "outlier": "boolean", "set_by_hand": "boolean"}
    rows = []
    for result in _results(results):
        if result._run is None and result._plate is None:
            raise MilvastrinError("%s: a result rebuilt from its record holds no wells"
                                  % result.file)
        for well, absorbance, discarded, outlier, edited in result._wells():
            rows.append({"file": result.file, "well": well, "absorbance": absorbance,
                         "discarded": discarded, "outlier": outlier, "set_by_hand": edited})
    return _frame(rows, dtypes)
