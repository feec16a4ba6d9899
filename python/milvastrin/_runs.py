"""Runs of one plate and of many."""

from __future__ import annotations

import collections
import os
from collections.abc import Callable, Iterable, Iterator, Mapping, Sequence
from concurrent.futures import Future, ThreadPoolExecutor
from typing import Any, Literal, Optional, Union

from . import _milvastrin, _options
from ._errors import RunStopped, tool_call
from ._plate import Plate
from ._result import Result

__all__ = ["run", "iter_runs", "run_many"]

PathLike = Union[str, "os.PathLike[str]"]
Compounds = Mapping[str, "tuple[str, Union[str, Sequence[float]]]"]
Progress = Callable[[int, Optional[int]], Any]


def _stop_text(file_run: Any) -> str:
    if file_run.run_error is not None:
        return "calculation stopped: " + file_run.run_error
    return "calculation stopped at the row checks (see the messages)"


def _check_threads(threads: Any) -> None:
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int)):
        raise TypeError("threads must be a whole number (0: all cores), not %s"
                        % type(threads).__name__)


def run(plate_or_path: Union[Plate, PathLike], control: Optional[str] = None,
        compounds: Optional[Compounds] = None, *,
        layout: Optional[PathLike] = None,
        time_zero: Optional[PathLike] = None,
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
        seed: Optional[int] = None, threads: Optional[int] = None,
        csv_line: Optional[int] = None, csv_start: Optional[int] = None,
        csv_delimiter: Optional[str] = None, reference_start: Optional[int] = None,
        compare: Union[bool, str, None] = None,
        shared: Optional[Literal["slope"]] = None,
        fix: Optional[Mapping[str, float]] = None) -> Result:
    keywords = _options.given(locals())
    _check_threads(threads)
    if isinstance(plate_or_path, Plate):
        read = [key for key in _options.FILE_KEYWORDS if key != "layout" and key in keywords]
        if read:
            raise _mistake(", ".join(read) + ": the plate is read already")
        plate = plate_or_path
        args = _options.run_args(control, compounds, keywords) + plate._read_args
        loaded = plate._loaded
        options = _options.parse(args, plate.path)
    else:
        path = _options.check_path(plate_or_path, "plate_or_path")
        args = _options.run_args(control, compounds, keywords)
        options = _options.parse(args, path)
        loaded = tool_call(_milvastrin.read_plate, options, paths=(path,))
    file_run = tool_call(_milvastrin.run_plate, options, loaded)
    result = Result(file_run, args=args)
    if not result.completed:
        raise RunStopped(_stop_text(file_run), result)
    return result


def _mistake(text: str) -> Exception:
    from ._errors import MilvastrinError

    return MilvastrinError(text)


def _paths(paths: Any) -> Iterable[str]:
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths must be a list of plate files, not one path (%r): use run() for "
                        "one plate, or give [path]" % (paths,))
    if not isinstance(paths, Iterable):
        raise TypeError("paths must be a list of plate files, not %s" % type(paths).__name__)
    if isinstance(paths, Sequence):
        return [_options.check_path(path, "each of paths") for path in paths]
    return (_options.check_path(path, "each of paths") for path in paths)


def iter_runs(paths: Iterable[PathLike], control: Optional[str] = None,
              compounds: Optional[Compounds] = None, *,
              layout: Optional[PathLike] = None,
              time_zero: Optional[PathLike] = None,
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
              seed: Optional[int] = None, threads: Optional[int] = None,
              csv_line: Optional[int] = None, csv_start: Optional[int] = None,
              csv_delimiter: Optional[str] = None, reference_start: Optional[int] = None,
              compare: Union[bool, str, None] = None,
              shared: Optional[Literal["slope"]] = None,
              fix: Optional[Mapping[str, float]] = None,
              progress: Optional[Progress] = None) -> Iterator[Result]:
    keywords = _options.given(locals())
    _check_threads(threads)
    files = _paths(paths)
    total = len(paths) if isinstance(paths, Sequence) else None
    args = _options.run_args(control, compounds, keywords)
    # The options are checked before the first plate runs, as the tool does.
    _options.parse(args, "plate")
    return _results(files, args, threads, total, progress)


def _results(files: Iterable[str], args: list[str], threads: Optional[int],
             total: Optional[int], progress: Optional[Progress]) -> Iterator[Result]:
    workers = threads or os.cpu_count() or 1
    pool = ThreadPoolExecutor(max_workers=workers, thread_name_prefix="milvastrin")
    waiting: collections.deque[Future[Any]] = collections.deque()
    files = iter(files)
    done = 0
    try:
        while True:
            # A few plates ahead of the one handed out, not the whole list.
            while len(waiting) < 2 * workers:
                path = next(files, None)
                if path is None:
                    break
                waiting.append(pool.submit(_milvastrin.run_file, _options.parse(args, path)))
            if not waiting:
                return
            result = Result(waiting.popleft().result(), args=args)
            done += 1
            if progress is not None:
                progress(done, total)
            yield result
    finally:
        # Ctrl-C, an error or a generator closed early: plates not yet
        # started are dropped; those running end with their plate.
        for future in waiting:
            future.cancel()
        pool.shutdown(wait=False, cancel_futures=True)


def run_many(paths: Iterable[PathLike], control: Optional[str] = None,
             compounds: Optional[Compounds] = None, *,
             layout: Optional[PathLike] = None,
             time_zero: Optional[PathLike] = None,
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
             seed: Optional[int] = None, threads: Optional[int] = None,
             csv_line: Optional[int] = None, csv_start: Optional[int] = None,
             csv_delimiter: Optional[str] = None, reference_start: Optional[int] = None,
             compare: Union[bool, str, None] = None,
             shared: Optional[Literal["slope"]] = None,
             fix: Optional[Mapping[str, float]] = None,
             progress: Optional[Progress] = None) -> list[Result]:
    keywords = _options.given(locals())
    return list(iter_runs(paths, control, compounds, progress=progress, **keywords))


_RUN_DOC = """Runs one plate with the tool's options.

Parameters
----------
plate_or_path : Plate or str or os.PathLike
    A plate read by :func:`read_plate` (or made by :meth:`Plate.from_array`),
    or a plate file.
control : str, optional
    The row of the controls ("H"); not with `layout`.
compounds : mapping, optional
    Row letter -> (name, doses), doses as the tool's text "1000; 100; 10; 1"
    or a sequence of numbers; not with `layout`.
%s

Returns
-------
Result
    The tool's record of the plate (``to_dict()`` is its JSON object).

Raises
------
FileNotFoundError
    When the plate file or the plate map does not exist.
MilvastrinError
    A ValueError with the tool's one-line text, for options or a file the
    tool refuses.
RunStopped
    When the run stops; ``.result`` holds what it computed and ``.result.error`` why.
TypeError
    When an argument has the wrong type (bytes for a path, a list for
    compounds, ...) or an unknown keyword is given.

Examples
--------
>>> result = milvastrin.run("plate.txt", "H", {"A": ("Cisplatin", "100; 10; 1; 0.1")}, seed=1)
>>> result.compounds[0]["ic50"]
"""

_MANY_DOC = """%s

Parameters
----------
paths : iterable of str or os.PathLike
    The plate files (a single path is refused: use :func:`run`).
control, compounds :
    As for :func:`run`.
%s
progress : callable, optional
    Called as ``progress(done, total)`` after each plate (total None when
    paths has no length).

%s
Raises
------
TypeError
    For one path in place of a list, or arguments of the wrong type.
MilvastrinError
    For options the tool refuses (before any plate runs).
KeyboardInterrupt
    Ctrl-C stops promptly: plates not started are dropped.

Notes
-----
A file that cannot be used or a run that stops does not stop the others:
its Result has ``completed`` False and ``error`` set, and ``to_dict()`` is
the record the tool prints for it in a batch. Each plate's bootstrap runs
on one thread; ``threads`` plates run at once.
"""

run.__doc__ = _RUN_DOC % _options.parameters_doc()
iter_runs.__doc__ = _MANY_DOC % (
    "Runs plate files side by side, yielding each Result in the order of paths as soon "
    "as it and those before it are done.",
    _options.parameters_doc(), "Yields\n------\nResult\n")
run_many.__doc__ = _MANY_DOC % (
    "Runs plate files side by side; one Result per path, in order.",
    _options.parameters_doc(), "Returns\n-------\nlist of Result\n")
