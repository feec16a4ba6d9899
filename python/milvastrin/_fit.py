"""The fit of any dose-response table, as ``milvastrin-cli fit`` does it."""

from __future__ import annotations

import json
from collections.abc import Iterable, Mapping
from typing import Any, Literal, Optional

from . import _milvastrin
from ._errors import tool_call

__all__ = ["compare", "fit"]


def _numbers(values: Any, what: str) -> list[float]:
    if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
        raise TypeError("%s must be a sequence of numbers, not %s" % (what, type(values).__name__))
    try:
        return [float(value) for value in values]
    except (TypeError, ValueError) as error:
        raise TypeError("%s must hold numbers only (%s)" % (what, error)) from None


def _held(fix: Optional[Mapping[str, float]]) -> dict[str, float]:
    if fix is None:
        return {}
    if not isinstance(fix, Mapping):
        raise TypeError("fix must map parameter names to numbers, not %s" % type(fix).__name__)
    try:
        return {str(name): float(value) for name, value in fix.items()}
    except (TypeError, ValueError) as error:
        raise TypeError("fix must hold numbers only (%s)" % error) from None


def fit(doses: Any, responses: Any = None, model: Literal["hill4", "hill3"] = "hill4",
        level: Optional[float] = None, dose: str = "dose",
        response: str = "response", fix: Optional[Mapping[str, float]] = None) -> dict[str, Any]:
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
    fix : mapping, optional
        Parameters held at a value, such as ``{"bottom": 0, "top": 100}``
        (``bottom``, ``top``, ``ec50``, ``slope``); they get no standard error.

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
                     None if level is None else float(level), _held(fix))
    result: dict[str, Any] = json.loads(text)["fits"][0]
    result.pop("name", None)
    return result


def compare(series: Any, to: Optional[str] = None, shared: Optional[Literal["slope"]] = None,
            fix: Optional[Mapping[str, float]] = None,
            model: Literal["hill4", "hill3"] = "hill4", dose: str = "dose",
            response: str = "response", name: str = "name") -> list[dict[str, Any]]:
    """Compares fitted curves two by two, as ``milvastrin-cli fit --compare`` does.

    Parameters
    ----------
    series : mapping or pandas.DataFrame
        ``{name: (doses, responses)}``, or a DataFrame holding the columns
        named by `dose`, `response` and `name` (one curve per name).
    to : str, optional
        Compare every other curve with this one (as ``b``); default: every pair.
    shared : {"slope"}, optional
        One slope for both curves of a pair: the EC50 ratio is then the
        relative potency.
    fix : mapping, optional
        Parameters held at a value, as for `fit`.
    model : {"hill4", "hill3"}
        The curve.

    Returns
    -------
    list of dict
        Per pair: a, b, ec50_ratio (a's EC50 / b's), ratio_ci, p_same_ec50,
        p_same_curve, f, df1, df2 (of "same EC50"), f_same_curve and
        df1_same_curve (see docs/fit.md).

    Raises
    ------
    MilvastrinError
        For data the fit refuses or a `to` that names no curve.
    TypeError
        When the series are not numbers.
    """
    named: list[tuple[str, list[float], list[float]]] = []
    if isinstance(series, Mapping):
        for key, pair in series.items():
            if not isinstance(pair, (tuple, list)) or len(pair) != 2:
                raise TypeError("series[%r] must be a pair (doses, responses)" % (key,))
            named.append((str(key), _numbers(pair[0], "doses of %s" % key),
                          _numbers(pair[1], "responses of %s" % key)))
    else:
        groups: dict[str, tuple[list[Any], list[Any]]] = {}
        for label, d, r in zip(series[name], series[dose], series[response]):
            group = groups.setdefault(str(label), ([], []))
            group[0].append(d)
            group[1].append(r)
        for label, (d, r) in groups.items():
            named.append((label, _numbers(d, "doses of %s" % label),
                          _numbers(r, "responses of %s" % label)))
    text = tool_call(_milvastrin.compare_json, named, model, _held(fix), to, shared)
    comparisons: list[dict[str, Any]] = json.loads(text)["comparisons"]
    return comparisons
