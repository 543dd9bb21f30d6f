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

Nothing of the user's is touched, as with ``sprintcat -O``, for both go through the same code:
only regular files are read (a FIFO, a device or a socket among the paths, or a path that holds
a NUL byte, is a failed row); an output is never its own document; it is written as an unnamed
temporary file in its folder (where the system makes none, a hidden named one) and put in
place only when whole, so a task lost with its worker leaves nothing; a symbolic link, a
device, a FIFO or a socket at an output's name is refused, never written through, and so is a
folder under ``out_dir`` that is a link, whenever it became one: each task opens ``out_dir``
itself and reaches every folder under it with no link followed. A file replaced keeps its mode.
"""

from __future__ import annotations

import os
from typing import Iterable, Iterator, List, NamedTuple, Optional, Sequence, Union

from . import Error, NotSprintDocument, _filter, _native, _refuse_nul

__all__ = ["convert_paths", "Result", "output_path"]


class Result(NamedTuple):
    """One row of the table ``convert_paths`` returns."""

    path: str  #: the document, as given
    status: str  #: "converted", "refused" (not a Sprint document) or "failed"
    error: Optional[str]  #: the message, as sprintcat gives it; None when converted
    output: Optional[str]  #: the file written; None unless converted


def output_path(path: str, out_dir: str, to: str = "text", relative_to: Optional[str] = None) -> str:
    """Where ``convert_paths`` writes a document's output: its name without its last extension,
    with the form's (``report.spr`` -> ``report.txt``), in ``out_dir``, or, with ``relative_to``,
    at the document's place under that folder, mirrored under ``out_dir``: the name
    ``sprintcat -O`` gives it (``--keep-folders`` keeps the places under the current directory).

    :raises ValueError: with ``relative_to``, the document is not under it."""
    [(output, _, _, refusal)] = _native.plan_batch([os.fspath(path)], os.fspath(out_dir), to, _fspath_or_none(relative_to))
    if not output:
        raise ValueError(refusal)
    return output


def _fspath_or_none(relative_to: Optional[str]) -> Optional[str]:
    return os.fspath(relative_to) if relative_to is not None else None


def _convert_one(path: str, output: str, out_dir: str, folder: str, name: str, to: str, encoding: str,
                 show_format_lines: bool, force: bool, filter: Optional[str]) -> Result:
    """The task: one document to one file, name in folder under out_dir (shown as output), its
    folders made there first. Never raises for the document's own failures."""
    try:
        options = _native.ConvertOptions(to=to, encoding=encoding, show_format_lines=show_format_lines)
        _native.convert_file(_filter(filter), path, out_dir, folder, name, output, options, force)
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
    per_task: Optional[int] = None,
    filter: Optional[str] = None,
    as_completed: bool = False,
) -> Union[List[Result], Iterator[Result]]:
    """Convert every document in ``paths`` to a file in ``out_dir``, one Dask task per document.

    :param paths: the documents.
    :param out_dir: the folder for the outputs (made if missing); see :func:`output_path` for
        the names. A document whose output another one before it would write, whose output
        would be the document itself, or (with ``relative_to``) that is not under
        ``relative_to``, is refused and not converted; its row says so, as sprintcat -O says it,
        for both ask the same plan. A folder under ``out_dir`` that is a link is not written
        through: that document fails.
    :param to: the output form, as :func:`sprintfilter.convert` takes it.
    :param client: None for Dask's local threaded scheduler; a ``distributed.Client``, or the
        address of a scheduler (``"tcp://host:8786"``) to connect to for this call.
    :param encoding: the code page of bytes 128 to 255.
    :param force: convert documents that do not look like Sprint documents too (else their rows
        say ``"refused"``).
    :param relative_to: mirror the documents' folders under this one in ``out_dir``, as
        ``sprintcat -O DIR --keep-folders`` mirrors those under the current directory.
    :param per_task: documents per task. By default about four tasks for every thread that
        runs them (the scheduler's threads, or this machine's processors), so that a scheduler's
        cost per task (about a millisecond on a distributed one, more than a small document
        takes) is paid a few dozen times rather than once a document, while the tasks still
        share out evenly: 3000 small documents on 4 workers of 2 threads run in 0.66 s instead
        of 4.4 s at one per task.
    :param filter: the filter library (a path valid where the tasks run); default as in
        :func:`sprintfilter.convert`.
    :param as_completed: return an iterator that gives the rows as their tasks finish, in the
        order they finish, instead of the whole table at the end (the refused rows first).
    :returns: one :class:`Result` per document, in the order of ``paths``; with
        ``as_completed``, an iterator of them.
    """
    _native.check_form(to)
    _native.check_encoding(encoding)
    if per_task is not None and per_task < 1:
        raise ValueError("per_task must be 1 or more, not " + str(per_task))
    paths = [os.fspath(p) for p in paths]
    out_dir = os.fspath(out_dir)
    for name in [out_dir] + ([os.fspath(relative_to)] if relative_to is not None else []):
        _refuse_nul(name)
    # A path the system cannot name is its own row's failure; the others are planned without it.
    unnamable = {i: Result(path, "failed", _nul_message(path), None) for i, path in enumerate(paths) if "\x00" in path}
    planned = [i for i in range(len(paths)) if i not in unnamable]
    plan = dict(zip(planned, _native.plan_batch([paths[i] for i in planned], out_dir, to,
                                                _fspath_or_none(relative_to))))
    refused = dict(unnamable)
    refused.update((i, Result(paths[i], "refused", refusal, None))
                   for i, (_, _, _, refusal) in plan.items() if refusal)
    _native.make_output_directory(out_dir)
    items = [(paths[i], output, out_dir, folder, name, to, encoding, show_format_lines, force, filter)
             for i, (output, folder, name, _) in plan.items() if i not in refused]
    if per_task is None:
        per_task = _per_task(len(items), client)
    tasks = [items[i:i + per_task] for i in range(0, len(items), per_task)]
    if as_completed:
        return _rows_as_completed(refused, tasks, client)
    finished = iter(_run_tasks(tasks, client))
    return [refused[i] if i in refused else next(finished) for i in range(len(paths))]


def _nul_message(path: str) -> str:
    """sprintcat's words for a name that holds a NUL byte, the name's control bytes escaped."""
    return "cannot convert " + _native.quoted_name(path) + ": a file name cannot hold a NUL byte"


def _per_task(count: int, client: object) -> int:
    """About four tasks per thread that runs them, and never fewer than one document a task."""
    threads = os.cpu_count() or 1
    if client is not None and not isinstance(client, str):
        try:
            threads = sum(client.nthreads().values()) or threads
        except Exception:  # not a distributed.Client as expected: the machine's count will do
            pass
    return max(1, -(-count // (_TASKS_PER_THREAD * threads)))


#: Tasks per thread when convert_paths picks per_task: enough that the threads share the work
#: out evenly, few enough that the scheduler's cost per task stays small.
_TASKS_PER_THREAD = 4


def _run_tasks(tasks: Sequence[Sequence[tuple]], client: object) -> List[Result]:
    """Every task's rows, in the order of the tasks."""
    if not tasks:
        return []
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
        return table
    finally:
        if owned is not None:
            owned.close()


def _rows_as_completed(refused: dict, tasks: Sequence[Sequence[tuple]], client: object) -> Iterator[Result]:
    """The refused rows, then each task's rows as it finishes."""
    yield from refused.values()
    if not tasks:
        return
    if client is None:
        # Dask's threaded scheduler gives its results at the end only; the same threads without it.
        import concurrent.futures

        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            for done in concurrent.futures.as_completed([pool.submit(_convert_many, t) for t in tasks]):
                yield from done.result()
        return
    owned = None
    if isinstance(client, str):
        from distributed import Client

        client = owned = Client(client)
    try:
        from distributed import as_completed

        futures = client.map(_convert_many, tasks, pure=False)
        task_of = {future.key: task for future, task in zip(futures, tasks)}
        for future in as_completed(futures):
            if future.status == "finished":
                yield from future.result()
            else:  # the task itself failed (its worker lost, for one)
                task = task_of[future.key]
                why = "the task failed: " + _task_error(future)
                yield from (Result(item[0], "failed", why, None) for item in task)
    finally:
        if owned is not None:
            owned.close()
