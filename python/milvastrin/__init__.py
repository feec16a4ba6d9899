"""Milvastrin's IC50 calculation for Python: the engine of the window and of
milvastrin-cli, with the tool's options, checks and results.

    >>> import milvastrin
    >>> result = milvastrin.run("plate.txt", "H", {"A": ("Cisplatin", "100; 10; 1; 0.1")}, seed=1)
    >>> result.compounds[0]["ic50"]

Every keyword takes the command-line option of the same name (``y_scale`` is
``--y-scale``); ``None`` leaves the tool's default. A missing file raises
``FileNotFoundError``; options or a file the tool refuses raise
``MilvastrinError`` (a ``ValueError``) with the tool's one-line text; a run
that stops raises ``RunStopped`` carrying the partial result.
"""

from . import _milvastrin
from ._errors import MilvastrinError, RunStopped
from ._fit import compare, fit
from ._plate import Plate, read_plate
from ._pool import pool
from ._result import Result
from ._runs import iter_runs, run, run_many
from ._table_runs import run_table
from ._tables import doses_table, to_dataframe, wells_table

__version__: str = _milvastrin.__version__

__all__ = [
    "MilvastrinError",
    "Plate",
    "Result",
    "RunStopped",
    "compare",
    "doses_table",
    "fit",
    "iter_runs",
    "pool",
    "read_plate",
    "run",
    "run_many",
    "run_table",
    "to_dataframe",
    "wells_table",
]
