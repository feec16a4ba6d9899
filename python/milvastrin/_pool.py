"""Compounds pooled over plates, as --pool and "milvastrin-cli pool" pool them."""

from __future__ import annotations

import json
import os
from collections.abc import Iterable, Mapping
from typing import Any, Union

from . import _milvastrin
from ._errors import MilvastrinError, tool_call
from ._result import Result

__all__ = ["pool"]

Pooled = Union[Result, Mapping[str, Any], str, "os.PathLike[str]"]


def pool(results: Union[Pooled, Iterable[Pooled]], include_extrapolated: bool = False
         ) -> list[dict[str, Any]]:
    """The pooled table over plates: one dict per compound name found on two
    or more completed plates.

    Parameters
    ----------
    results : iterable
        Results, their dicts (``to_dict()`` or the tool's JSON objects), or
        files saved by ``milvastrin-cli --format json`` or ``jsonl``; a
        single path is taken as one such file.
    include_extrapolated : bool
        Pool extrapolated IC50s too (``--pool-include-extrapolated``).

    Returns
    -------
    list of dict
        The ``"pooled"`` entries of the tool's JSON, in its order: "name",
        "plates" (completed plates with the compound), "k" (IC50s pooled),
        "unavailable", "extrapolated" (left out or counted apart), "ic50"
        (geometric mean), "ci_low", "ci_high", "sd_log10" and "units"; numbers
        that cannot be computed are None.

    Raises
    ------
    FileNotFoundError
        When a saved file does not exist.
    MilvastrinError
        For records in different units, or a file or dict that holds no
        plate results (the tool's text).
    TypeError
        For items that are none of these.
    """
    if not isinstance(include_extrapolated, bool):
        raise TypeError("include_extrapolated must be True or False")
    if isinstance(results, (str, os.PathLike, Result, Mapping)):
        results = [results]
    elif isinstance(results, bytes) or not isinstance(results, Iterable):
        raise TypeError("results must be results, dicts or saved files, not %s"
                        % type(results).__name__)
    items = list(results)
    live = [item for item in items if isinstance(item, Result) and item._run is not None]
    if len(live) == len(items):
        # The live runs: exactly --pool of the same plates, in one unit.
        units = None
        for result in live:
            theirs = result.settings.get("units")
            if units is not None and theirs != units:
                raise MilvastrinError("%s: IC50s in %s and in %s cannot be pooled"
                                      % (result.file, theirs, units))
            units = theirs
        pooled: list[dict[str, Any]] = json.loads(_milvastrin.pooled_json(
            [result._run for result in live], include_extrapolated))["pooled"]
        return pooled
    saved = []
    for item in items:
        if isinstance(item, Result):
            saved.append((item.file, item.to_json()))
        elif isinstance(item, Mapping):
            saved.append((str(item.get("file", "record")), json.dumps(dict(item))))
        elif isinstance(item, (str, os.PathLike)) and not isinstance(item, bytes):
            path = os.fspath(item)
            if not isinstance(path, str):
                raise TypeError("a saved results file must be a str or os.PathLike path")
            # Read as the tool reads it: a regular file within its limit.
            data = tool_call(_milvastrin.read_results_file, path, paths=(path,))
            saved.append((path, data.decode("utf-8", "surrogateescape")))
        else:
            raise TypeError("pool takes Results, dicts or saved JSON/JSONL files, not %s"
                            % type(item).__name__)
    return json.loads(tool_call(_milvastrin.pooled_json_of_saved, saved,
                                include_extrapolated))["pooled"]
