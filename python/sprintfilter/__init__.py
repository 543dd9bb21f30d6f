"""Sprint word-processor documents, converted in process.

The same conversion as ``sprintcat``, run through the Sprint filter library inside this process:

>>> import sprintfilter
>>> text = sprintfilter.convert("report.spr")                 # UTF-8 text on the column grid
>>> trace = sprintfilter.convert(data, to="trace")             # every call the filter makes
>>> for p in sprintfilter.paragraphs(open("report.spr", "rb")):
...     print(p.layout.alignment, p.text)

A source is a path (``str`` or ``os.PathLike``), the document's bytes (``bytes``, ``bytearray``,
``memoryview``), or a binary file object open for reading. The interpreter lock is released
while the filter runs, so threads convert documents in parallel. For many documents at once,
on one machine or a Dask cluster, see :mod:`sprintfilter.batch`.

The filter library is ``libsprintfilter.so.1`` beside this package, unless the ``filter``
argument or the ``SPRINTFILTER_LIBRARY`` environment variable names another.

Every conversion first asks :func:`identify` whether the source looks like a Sprint document,
and refuses one that does not with :class:`NotSprintDocument` (``force=True`` converts it
anyway), as sprintcat does. A document whose CR LF line ends a transfer turned into LF or CR is
read with them restored, and says so with a :class:`RestoredLineEnds` warning, as sprintcat says
it on standard error.

Errors: :class:`NotSprintDocument` with the reason, ``OSError`` (with its errno subclass, such
as ``FileNotFoundError``) for a document that cannot be opened or read, ``ValueError`` for an
unknown form or encoding, and :class:`Error` for a library that is not a Sprint filter or a
filter that fails; the messages are sprintcat's.
"""

from __future__ import annotations

del annotations  # the feature holds for the module once compiled; the name is not the API's
# Only the API is public: the modules this one uses are imported under private names, and the
# names used in annotations alone are imported for type checkers only.
import os as _os
import threading as _threading
from dataclasses import dataclass as _dataclass
from typing import TYPE_CHECKING as _TYPE_CHECKING
from typing import NamedTuple as _NamedTuple

if _TYPE_CHECKING:
    import os
    from typing import IO, Dict, FrozenSet, Iterator, Optional, Tuple, Union

    #: What a conversion reads: a path, the document's bytes, or a binary file object.
    Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, IO[bytes]]

__all__ = [
    "convert",
    "identify",
    "Identification",
    "paragraphs",
    "Paragraph",
    "Layout",
    "TabStop",
    "Run",
    "Error",
    "NotSprintDocument",
    "RestoredLineEnds",
    "FORMS",
    "BYTES_FORMS",
    "BINARY_FORMS",
    "MEDIA_TYPES",
    "ATTRIBUTES",
    "PAGE_WIDTH_TWIPS",
    "default_filter_path",
    "batch",
    "__version__",
]


class Error(Exception):
    """The filter library or the filter failed (the message names what failed)."""


class NotSprintDocument(Error, ValueError):
    """The source is not a Sprint document (the message gives the reason)."""


class RestoredLineEnds(UserWarning):
    """The document's CR LF line ends had been turned into LF or CR (by a copy through a Unix
    mail, FTP in text mode, an old Mac): it was read with CR LF restored."""


from . import _native  # noqa: E402  (the exceptions above must exist first)

_native._set_error_types(Error, NotSprintDocument, RestoredLineEnds)

#: The package's version, which is sprintcat's and the filter library's project version.
__version__: str = _native.version

_FORM_TABLE = _native.form_table()
#: The output forms, as ``convert``'s ``to`` takes them.
FORMS: Tuple[str, ...] = tuple(name for name, _, _, _ in _FORM_TABLE)
#: The forms ``convert`` gives as ``bytes`` (RTF, and the ZIP packages ODT and DOCX); the
#: others are ``str``.
BYTES_FORMS: Tuple[str, ...] = tuple(name for name, _, _, content in _FORM_TABLE if content != "text")
#: The forms that are binary packages (ODT, DOCX), never for a terminal.
BINARY_FORMS: Tuple[str, ...] = tuple(name for name, _, _, content in _FORM_TABLE if content == "binary")
#: Each form's media type, for a download or a web server.
MEDIA_TYPES: Dict[str, str] = {name: media_type for name, _, media_type, _ in _FORM_TABLE}

_LIBRARY_NAME = "libsprintfilter.so.1"


def default_filter_path() -> str:
    """The filter library used when none is named: ``$SPRINTFILTER_LIBRARY``, else the
    ``libsprintfilter.so.1`` beside this package."""
    named = _os.environ.get("SPRINTFILTER_LIBRARY")
    if named:
        return named
    return _os.path.join(_os.path.dirname(_os.path.abspath(__file__)), _LIBRARY_NAME)


_filters: dict = {}
_filters_lock = _threading.Lock()


def _refuse_nul(path: str) -> None:
    """A NUL byte ends a name for the system: the file reached would be another one."""
    if "\x00" in path:
        raise ValueError("a path cannot hold a NUL byte: " + repr(path))


def _filter(path: Optional[str]) -> _native.Filter:
    """The loaded library at path (or the default), loaded once per process."""
    path = _os.fspath(path) if path is not None else default_filter_path()
    _refuse_nul(path)
    with _filters_lock:
        loaded = _filters.get(path)
        if loaded is None:
            loaded = _filters[path] = _native.Filter(path)
        return loaded


def _source(source: Source) -> Tuple[Optional[str], Optional[bytes], str]:
    """(path, None, name) for a path, (None, bytes, name) for bytes or a file object's content."""
    if isinstance(source, (str, _os.PathLike)):
        path = _os.fspath(source)
        if isinstance(path, bytes):
            path = _os.fsdecode(path)
        _refuse_nul(path)
        return path, None, "'" + path + "'"
    if isinstance(source, bytes):
        return None, source, "the document"
    if isinstance(source, (bytearray, memoryview)):
        return None, bytes(source), "the document"
    read = getattr(source, "read", None)
    if read is None:
        raise TypeError(
            "a source is a path, bytes or a binary file object, not " + type(source).__name__
        )
    # A file object is read from where it stands to its end, as sprintcat reads standard input.
    data = read()
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError("the file object must be open in binary mode (its read() gave "
                        + type(data).__name__ + ")")
    name = getattr(source, "name", None)
    if name == "<stdin>":
        return None, bytes(data), "standard input"
    return None, bytes(data), ("'" + name + "'" if isinstance(name, str) else "the document")


def _check_binary_writer(output: object) -> None:
    """A file object to write bytes to, or TypeError."""
    import io

    if not callable(getattr(output, "write", None)):
        raise TypeError("output is a path or a binary file object open for writing, not "
                        + type(output).__name__)
    if isinstance(output, io.TextIOBase):
        raise TypeError("output must be open in binary mode ('wb'): a text file would take str")


def _title(name: str) -> str:
    """The title sprintcat gives a page: the document's file name; none for bare bytes."""
    if name in ("'-'", "standard input"):
        return "standard input"
    return _os.path.basename(name[1:-1]) if name.startswith("'") else ""


class Identification(_NamedTuple):
    """Whether a source looks like a Sprint document, and why: ``sprintcat --identify``'s verdict."""

    sprint: bool
    reason: str  #: one line: "a PDF document", "3 format lines, CR LF line ends", ...
    #: what a Sprint document's CR LF line ends were turned into ("LF", "CR", "LF or CR"), which a
    #: conversion restores; "" when they are as the filter reads them
    line_ends_turned_into: str = ""


def identify(source: Source) -> Identification:
    """Tell whether ``source`` is a Sprint document, with the verdict and reason of
    ``sprintcat --identify``. The format has no signature: the verdict comes from the first
    64 KiB of content (signatures of other formats, NUL bytes, control bytes that mean nothing
    here, line ends, format lines that parse).

    Every conversion asks this first and raises :class:`NotSprintDocument` with the reason
    when the answer is no, unless it is given ``force=True``.

    :raises OSError: the document cannot be opened or read.
    """
    path, data, _ = _source(source)
    if path is not None:
        return Identification(*_native.identify_path(path))
    return Identification(*_native.identify_bytes(data))


def convert(
    source: Source,
    to: str = "text",
    encoding: str = "cp437",
    *,
    show_format_lines: bool = False,
    stop_at_breaks: bool = False,
    resume: bool = False,
    color: bool = False,
    wrap: bool = True,
    width: Optional[int] = None,
    title: Optional[str] = None,
    force: bool = False,
    filter: Optional[str] = None,
    output: Union[None, str, "os.PathLike[str]", IO[bytes]] = None,
) -> Union[str, bytes, None]:
    """Convert one Sprint document, as ``sprintcat --to TO`` does.

    :param source: a path (``"-"`` is standard input, as for sprintcat), the document's bytes,
        or a binary file object (read from its current position to its end).
    :param to: the output form, one of :data:`FORMS`: ``"text"`` (UTF-8 text laid out on the
        document's column grid), ``"trace"`` (every call the filter makes, one per line), and
        the other forms the library offers.
    :param encoding: the code page of bytes 128 to 255 (``cp437``, as on DOS).
    :param show_format_lines: keep the text of format lines, which are layout, in the output.
    :param stop_at_breaks: end a chunk at every paragraph break, as ``--stop-at-breaks``; the
        trace shows it, while the text, HTML and RTF forms always read so, as ``paragraphs`` does.
    :param resume: also save every chunk boundary and return to it, as ``--resume`` (the
        rendered forms give the same bytes).
    :param color: attributes as terminal escape sequences (text form), as ``--color=always``.
    :param wrap: text form: False writes each paragraph on one line, without alignment or the
        blank lines of line spacing, as ``--wrap=none`` (for indexing and grep).
    :param width: text form: no line passes this column (10 to 1000), as ``--width``; a
        paragraph whose right margin lies past it wraps at it, its indents kept; a single word
        longer than the line and a line with tabs still run on.
    :param title: the title of an HTML or RTF page; by default the document's file name, as
        sprintcat gives it (none for bytes, or a file object without a name).
    :param force: convert it even when it does not look like a Sprint document (see
        :func:`identify`), as ``--force``.
    :param filter: the filter library to load instead of the default one.
    :param output: where to write the output instead of returning it, in constant memory (a
        64 KiB buffer whatever the document's size): a path, written whole or not at all as
        ``sprintcat -o`` writes it (a temporary file beside it, renamed over it once complete;
        a device or a pipe is written to directly), or a binary file object open for writing,
        whose ``write`` gets the bytes as they come (UTF-8 for the text forms).
    :returns: ``bytes`` for the forms of :data:`BYTES_FORMS` (RTF, ODT and DOCX), ``str`` for
        every other form; the same bytes sprintcat writes. ``None`` when ``output`` is given.
    :raises NotSprintDocument: it does not look like a Sprint document (and not ``force``).
    :raises OSError: the document cannot be opened or read, or the output cannot be written
        (and whatever the output file's ``write`` raises).
    :raises ValueError: unknown form or encoding.
    :raises Error: the library is not a Sprint filter, or the filter failed.
    """
    loaded = _filter(filter)
    if output is not None and not isinstance(output, (str, _os.PathLike)):
        _check_binary_writer(output)
    path, data, name = _source(source)
    if title is None:
        title = _title(name)
    options = _native.ConvertOptions(to=to, encoding=encoding, show_format_lines=show_format_lines,
                                     stop_at_breaks=stop_at_breaks, resume=resume, color=color, wrap=wrap,
                                     width=width or 0, title=title)
    if output is not None:
        if isinstance(output, (str, _os.PathLike)):
            _native.convert_to_path(loaded, path, data, name, _os.fsdecode(output), options, force)
        else:
            _native.convert_to_writer(loaded, path, data, name, output, options, force)
        return None
    if path is not None:
        return _native.convert_path(loaded, path, options, force)
    return _native.convert_bytes(loaded, data, name, options, force)


# ---- paragraphs --------------------------------------------------------------------------------

_ALIGNMENTS = {1: "left", 2: "right", 3: "centre", 4: "justify"}
_RUN_KINDS = ("text", "tab", "page break", "soft hyphen", "hard space")
_RUN_TEXT = {"tab": "\t", "page break": "\f", "soft hyphen": "\u00ad", "hard space": "\u00a0"}
#: The attributes a run can have on, by name, in the order of the host layer's table.
ATTRIBUTES: Tuple[str, ...] = tuple(_native.attribute_names())
_ATTRIBUTE_SETS = tuple(
    frozenset(name for bit, name in enumerate(ATTRIBUTES) if bits & (1 << bit))
    for bits in range(1 << len(ATTRIBUTES))
)

#: Twips from the left edge to the page's right edge, from which ``right_indent`` counts back.
PAGE_WIDTH_TWIPS = 9360


@_dataclass(frozen=True)
class TabStop:
    """A tab stop: its position in twips from the left edge (1440 to the inch, 144 to a
    column); an aligned stop puts its alignment character on the stop."""

    position: int
    aligned: bool
    #: The document byte an aligned stop aligns on (-1 when the data ended there); 0 otherwise.
    align_char: int


@_dataclass(frozen=True)
class Layout:
    """The layout in force for a paragraph; lengths in twips."""

    alignment: str  #: "left", "right", "centre" or "justify"
    left_indent: int  #: from the left edge
    right_indent: int  #: in from the page width (:data:`PAGE_WIDTH_TWIPS`); may be negative
    first_indent: int  #: the first line's start, counted from the left indent
    line_height: int  #: baseline to baseline (240 is one line)
    tabs: Tuple[TabStop, ...]  #: the 30 tab stops

    @property
    def right_margin(self) -> int:
        """The right margin in twips from the left edge."""
        return PAGE_WIDTH_TWIPS - self.right_indent


@_dataclass(frozen=True)
class Run:
    """A stretch of a paragraph with one set of attributes on."""

    kind: str  #: "text", "tab", "page break", "soft hyphen" or "hard space"
    text: str  #: the characters (through the code page); "\\t", "\\f", U+00AD, U+00A0 for the others
    attributes: FrozenSet[str]  #: names from :data:`ATTRIBUTES`: "bold", "underline", ...


@_dataclass(frozen=True)
class Paragraph:
    """One paragraph, or a stretch of a very long one (``continues_next`` is set on every
    stretch but the last)."""

    layout: Layout
    runs: Tuple[Run, ...]
    continues_previous: bool
    continues_next: bool

    @property
    def text(self) -> str:
        """The paragraph's characters, runs joined."""
        return "".join(run.text for run in self.runs)


def paragraphs(
    source: Source,
    encoding: str = "cp437",
    *,
    show_format_lines: bool = False,
    force: bool = False,
    filter: Optional[str] = None,
) -> Iterator[Paragraph]:
    """The document's paragraphs, one at a time, as the filter reads them.

    The document is read one chunk per paragraph (every paragraph break ends a call of the
    filter, as a viewer paging through it reads it), so nothing is built whole: a path is read
    from the open file as the iteration goes. Format lines are layout, not text: each paragraph
    carries the layout in force, and the format lines' own text is left out unless
    ``show_format_lines``. Because each chunk starts by restating the latest format line, the
    indents are the ones a viewer shows; they can differ from ``convert``'s straight read where a
    format line sets L or R after its I.

    :param source: a path, bytes, or a binary file object (read whole first).
    :param encoding: the code page of bytes 128 to 255.
    :param force: read it even when it does not look like a Sprint document.
    :raises NotSprintDocument: it does not look like a Sprint document (and not ``force``).
    :raises OSError: the document cannot be opened, or fails to read part-way (after the
        paragraphs that came before).
    """
    loaded = _filter(filter)
    path, data, name = _source(source)
    reader = _native.ParagraphReader(loaded, path, data, name, encoding, show_format_lines, force)
    return _dress(reader)


def _dress(reader: "_native.ParagraphReader") -> Iterator[Paragraph]:
    raw_layout: object = None
    layout: Optional[Layout] = None
    for new_layout, pieces, continues_previous, continues_next in reader:
        if new_layout is not raw_layout:  # the native side gives the same tuple while it holds
            raw_layout = new_layout
            alignment, left, right, first, height, tabs = new_layout
            layout = Layout(_ALIGNMENTS.get(alignment, "left"), left, right, first, height,
                            tuple(TabStop(p, a, c) for p, a, c in tabs))
        runs = []
        for kind, attributes, text in pieces:
            kind_name = _RUN_KINDS[kind]
            runs.append(Run(kind_name, text if kind == 0 else _RUN_TEXT[kind_name],
                            _ATTRIBUTE_SETS[attributes]))
        yield Paragraph(layout, tuple(runs), continues_previous, continues_next)


from . import batch  # noqa: E402  (after the names it uses)
