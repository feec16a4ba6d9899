"""The fit of any dose-response table, as ``milvastrin-cli fit`` does it."""

from __future__ import annotations

import json
from collections.abc import Iterable
from typing import Any, Literal, Optional

from . import _milvastrin
from ._errors import tool_call

__all__ = ["fit"]


def _numbers(values: Any, what: str) -> list[float]:
    if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
        raise TypeError("%s must be a sequence of numbers, not %s" % (what, type(values).__name__))
    try:
        return [float(value) for value in values]
    except (TypeError, ValueError) as error:
        raise TypeError("%s must hold numbers only (%s)" % (what, error)) from None


def fit(doses: Any, responses: Any = None, model: Literal["hill4", "hill3"] = "hill4",
        level: Optional[float] = None, dose: str = "dose",
        response: str = "response") -> dict[str, Any]:
    """Fits the four-parameter log-logistic curve (``hill3``: b0 held at 0).

    Parameters
    ----------
    doses : sequence of float, NumPy array or pandas.DataFrame
        The doses (0 is the response at no drug), or a DataFrame holding the
        columns named by `dose` and `response`.
    responses : sequence of float or NumPy array, optional
        The responses, in any unit; not with a DataFrame.
    model : {"hill4", "hill3"}
        The curve.
    level : float, optional
        The response whose dose is reported (default: halfway between b0 and b1).
    dose, response : str
        The DataFrame's column names.

    Returns
    -------
    dict
        b0, b1, ec50, slope, se (of each), ec50_ci, ci_method, rss, df, sigma, r2, n,
        level, level_dose, level_beyond (see docs/fit.md).

    Raises
    ------
    MilvastrinError
        For data the fit refuses (with the tool's text).
    TypeError
        When doses or responses are not numbers.
    """
    if responses is None:
        table = doses
        doses, responses = table[dose], table[response]
    text = tool_call(_milvastrin.fit_json, _numbers(doses, "doses"),
                     _numbers(responses, "responses"), model,
                     None if level is None else float(level))
    result: dict[str, Any] = json.loads(text)["fits"][0]
    result.pop("name", None)
    return result
