"""Many documents at once, on Dask: one task per document, each output written whole or not at all.

>>> from sprintfilter.batch import convert_paths
>>> table = convert_paths(paths, "out/", to="text")               # threads on this machine
>>> table = convert_paths(paths, "out/", client="tcp://10.0.0.5:8786")   # an existing cluster
>>> [row for row in table if row.status != "converted"]

Without a client the documents run on Dask's local threaded scheduler (``dask.bag``): the filter
runs without the interpreter lock, so the threads convert in parallel. With a
``distributed.Client`` (or a scheduler's address) the work is mapped over the cluster's workers
with ``client.map``; every worker must be able to import ``sprintfilter`` and read the paths, and
the outputs are written by the workers, so ``out_dir`` must be where they can write (a shared
file system on a real cluster).

A failed document never stops the batch: it is a row with status ``"failed"`` (or
``"refused"`` when it is not a Sprint document) and sprintcat's message, and it leaves no
output file, not even a partial one.

Nothing of the user's is touched, as with ``sprintcat -O``: only regular files are read (a FIFO,
a device or a socket among the paths is a failed row); an output is never its own document; it
is written as a hidden temporary file beside its name (``.NAME.txt.sprintfilter-TOKEN``) and
renamed there, so a symbolic link, a device, a FIFO or a socket at that name is refused, never
written through; a file replaced keeps its mode. A task lost with its worker leaves its
temporary, which the batch removes by that exact name (and a retry on another worker replaces).
"""

from __future__ import annotations

import os
import uuid
from typing import Iterable, List, NamedTuple, Optional, Sequence, Union

from . import Error, NotSprintDocument, _filter, _native, _refuse_nul

__all__ = ["convert_paths", "Result", "output_path"]


class Result(NamedTuple):
    """One row of the table ``convert_paths`` returns."""

    path: str  #: the document, as given
    status: str  #: "converted", "refused" (not a Sprint document) or "failed"
    error: Optional[str]  #: the message, as sprintcat gives it; None when converted
    output: Optional[str]  #: the file written; None unless converted


def output_path(path: str, out_dir: str, to: str = "text", relative_to: Optional[str] = None) -> str:
    """Where ``convert_paths`` writes a document's output: its name with the form's extension
    (``report.spr`` -> ``report.txt``) in ``out_dir``, or, with ``relative_to``, at the
    document's place under that folder, mirrored under ``out_dir``."""
    path = os.fspath(path)
    if relative_to is not None:
        where = os.path.relpath(path, os.fspath(relative_to))
        if where == os.pardir or where.startswith(os.pardir + os.sep):
            raise ValueError("'" + path + "' is not under '" + os.fspath(relative_to) + "'")
    else:
        where = os.path.basename(path)
    stem, _ = os.path.splitext(where)
    return os.path.join(os.fspath(out_dir), stem + _native.form_extension(to))


def _temporary_path(output: str) -> str:
    """The exact name of the temporary file a document's task writes before it renames it to
    output: hidden, beside it, with the package's name and a token no other task has, so that the
    batch can remove what a lost worker left, and nothing else."""
    folder, name = os.path.split(output)
    return os.path.join(folder, "." + name + ".sprintfilter-" + uuid.uuid4().hex)


def _convert_one(path: str, output: str, temporary: str, to: str, encoding: str,
                 show_format_lines: bool, force: bool, filter: Optional[str]) -> Result:
    """The task: one document to one file. Never raises for the document's own failures."""
    try:
        parent = os.path.dirname(output)
        if parent:
            os.makedirs(parent, exist_ok=True)
        _native.convert_file(_filter(filter), path, output, temporary, to, encoding, show_format_lines,
                             force)
        return Result(path, "converted", None, output)
    except NotSprintDocument as e:
        return Result(path, "refused", str(e), None)
    except (OSError, Error, ValueError, MemoryError, RuntimeError) as e:
        return Result(path, "failed", str(e), None)


def _convert_many(items: Sequence[tuple]) -> List[Result]:
    """One task: its documents one after another."""
    return [_convert_one(*item) for item in items]


def _convert_tasks(tasks: Sequence[Sequence[tuple]]) -> List[Result]:
    """One bag partition: its tasks' documents."""
    return [result for items in tasks for result in _convert_many(items)]


def _remove_temporaries(task: Sequence[tuple]) -> None:
    """Removes the temporary file of each document of a task, by its exact name: a worker lost
    while writing leaves its own (a retry on another worker replaces it, and then renames it
    away). Nothing half-written stays, and nothing else in the folder is touched."""
    for item in task:
        try:
            os.remove(item[2])
        except OSError:
            pass


def _task_error(future) -> str:
    """What the task's worker said, or why the scheduler gave up on it (its workers lost)."""
    try:
        error = future.exception(timeout=_ERROR_WAIT_SECONDS)
    except Exception as e:  # cancelled, or its exception cannot be had
        error = e
    text = str(error)
    if not text:
        return type(error).__name__ if error is not None else future.status
    return text if text.startswith(type(error).__name__) else type(error).__name__ + ": " + text


#: How long a failed task's error may take to reach us; the task is known to be over by then.
_ERROR_WAIT_SECONDS = 30


def convert_paths(
    paths: Iterable[Union[str, "os.PathLike[str]"]],
    out_dir: Union[str, "os.PathLike[str]"],
    to: str = "text",
    client: object = None,
    *,
    encoding: str = "cp437",
    show_format_lines: bool = False,
    force: bool = False,
    relative_to: Optional[str] = None,
    per_task: int = 1,
    filter: Optional[str] = None,
) -> List[Result]:
    """Convert every document in ``paths`` to a file in ``out_dir``, one Dask task per document.

    :param paths: the documents.
    :param out_dir: the folder for the outputs (made if missing); see :func:`output_path` for
        the names. Two documents that would write the same output are refused before any work.
    :param to: the output form, as :func:`sprintfilter.convert` takes it.
    :param client: None for Dask's local threaded scheduler; a ``distributed.Client``, or the
        address of a scheduler (``"tcp://host:8786"``) to connect to for this call.
    :param encoding: the code page of bytes 128 to 255.
    :param force: convert documents that do not look like Sprint documents too (else their rows
        say ``"refused"``).
    :param relative_to: mirror the documents' folders under this one in ``out_dir``.
    :param per_task: documents per task. One each by default; a distributed scheduler spends
        about a millisecond on every task, more than a small document takes, so an archive of
        small documents goes faster with some tens per task.
    :param filter: the filter library (a path valid where the tasks run); default as in
        :func:`sprintfilter.convert`.
    :returns: one :class:`Result` per document, in the order of ``paths``.
    """
    _native.check_form(to)
    _native.check_encoding(encoding)
    if per_task < 1:
        raise ValueError("per_task must be 1 or more, not " + str(per_task))
    paths = [os.fspath(p) for p in paths]
    out_dir = os.fspath(out_dir)
    for name in paths + [out_dir] + ([os.fspath(relative_to)] if relative_to is not None else []):
        _refuse_nul(name)
    outputs = [output_path(p, out_dir, to, relative_to) for p in paths]
    first = {}
    for path, output in zip(paths, outputs):
        other = first.setdefault(output, path)
        if other != path:
            raise ValueError("'" + other + "' and '" + path + "' would both be written to '" + output
                             + "' (give relative_to to keep their folders apart)")
    os.makedirs(out_dir, exist_ok=True)
    items = [(p, o, _temporary_path(o), to, encoding, show_format_lines, force, filter)
             for p, o in zip(paths, outputs)]
    if not items:
        return []

    tasks = [items[i:i + per_task] for i in range(0, len(items), per_task)]
    if client is None:
        import dask.bag

        bag = dask.bag.from_sequence(tasks, npartitions=len(tasks))  # one partition per task
        return list(bag.map_partitions(_convert_tasks).compute(scheduler="threads"))

    owned = None
    if isinstance(client, str):
        from distributed import Client

        client = owned = Client(client)
    try:
        from distributed import wait

        futures = client.map(_convert_many, tasks, pure=False)
        wait(futures)
        # One gather for all that finished: a round trip per future would cost more than the work.
        finished = iter(client.gather([f for f in futures if f.status == "finished"]))
        table = []
        for task, future in zip(tasks, futures):
            if future.status == "finished":
                table.extend(next(finished))
            else:  # the task itself failed (its worker lost, for one)
                why = "the task failed: " + _task_error(future)
                table.extend(Result(item[0], "failed", why, None) for item in task)
                _remove_temporaries(task)
        return table
    finally:
        if owned is not None:
            owned.close()
