"""The package's exceptions."""

from __future__ import annotations

import errno
import os
from typing import TYPE_CHECKING, Any, Callable, TypeVar

if TYPE_CHECKING:
    from ._result import Result

__all__ = ["MilvastrinError", "RunStopped"]

T = TypeVar("T")


class MilvastrinError(ValueError):
    """An option, a plate file or a saved result the tool would refuse, with
    the tool's one-line text. A ``ValueError``, as the module raised before."""


class RunStopped(Exception):
    """The run stopped (at the row checks or by a floating-point trap). Not a
    ValueError: the options and the file were sound.

    Attributes
    ----------
    result : Result
        What the run had computed, as the tool's output of a stopped run;
        ``result.error`` says why it stopped.
    """

    def __init__(self, message: str, result: "Result") -> None:
        super().__init__(message)
        self.result = result

    def __reduce__(self) -> Any:
        return (type(self), (str(self), self.result))


def tool_call(function: Callable[..., T], *args: Any,
              paths: "tuple[str | os.PathLike[str] | None, ...]" = ()) -> T:
    """Calls the engine, turning its ValueError into the package's errors."""
    try:
        return function(*args)
    except MilvastrinError:
        raise
    except ValueError as error:
        text = str(error)
        for path in paths:
            if path is not None and not os.path.lexists(path):
                raise FileNotFoundError(errno.ENOENT, text, os.fspath(path)) from None
        raise MilvastrinError(text) from None
