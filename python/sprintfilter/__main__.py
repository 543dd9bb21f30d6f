"""``python -m sprintfilter``: one document converted as sprintcat converts it, in this process.

The same options, messages and exit statuses as sprintcat for one FILE: standard input when no
FILE is given and it is not a terminal (or for ``-``), ``-t``/``--to FORM``, ``-o``/``--output
OUT`` (whole or untouched), ``--encoding``, ``--color[=WHEN]`` (``NO_COLOR`` honoured under
``auto``), ``--wrap``, ``--width``, ``--show-format-lines``, ``--stop-at-breaks``, ``--resume``,
``--force``, ``--filter``, ``--version``.
"""

import argparse as _argparse
import errno as _errno
import os as _os
import signal as _signal
import sys as _sys

import sprintfilter as _sprintfilter

_EXIT_FAILURE = 1
_EXIT_USAGE = 2
_EXIT_NOT_SPRINT = 3


class _Parser(_argparse.ArgumentParser):
    """argparse, with sprintcat's one-line refusal and exit status 2."""

    def error(self, message):
        _sys.stderr.write(f"{self.prog}: {message} (see '{self.prog} --help')\n")
        _sys.exit(_EXIT_USAGE)


def _parser(prog):
    p = _Parser(prog=prog, description="Converts the Sprint document FILE ('-' or none: standard "
                "input) through the filter library, as sprintcat does.")
    p.add_argument("file", metavar="FILE", nargs="?", help="the Sprint document")
    p.add_argument("-t", "--to", metavar="FORM", choices=_sprintfilter.FORMS,
                   help="the output form: " + ", ".join(_sprintfilter.FORMS)
                   + " (default: the one -o's extension names, else text)")
    p.add_argument("-o", "--output", metavar="OUT", help="write to OUT (whole or not at all) instead of standard output")
    p.add_argument("--encoding", metavar="NAME", default="CP437", help="the code page of bytes 128 to 255 (default CP437)")
    p.add_argument("--color", metavar="WHEN", nargs="?", const="always", default="auto",
                   choices=("auto", "always", "never"), help="attributes as terminal attributes: auto, always or never")
    p.add_argument("--wrap", metavar="WHEN", default="auto", choices=("auto", "none"),
                   help="text form: auto (at the document's margins) or none (one line per paragraph)")
    p.add_argument("--width", metavar="N", type=int, help="text form: no line passes column N (10 to 1000)")
    p.add_argument("--show-format-lines", action="store_true", help="keep the text of format lines")
    p.add_argument("--stop-at-breaks", action="store_true", help="end a chunk at every paragraph break")
    p.add_argument("--resume", action="store_true", help="save each chunk boundary and return to it")
    p.add_argument("--force", action="store_true", help="convert it even when it does not look like a Sprint document")
    p.add_argument("--filter", metavar="PATH", help="the filter library to load")
    p.add_argument("-V", "--version", action="version", version=f"sprintfilter {_sprintfilter.__version__}")
    return p


def main(argv=None, prog="sprintfilter"):
    """Runs the command line argv (sys.argv[1:] by default); returns the exit status."""
    args = _parser(prog).parse_args(argv)
    fail = lambda message, status: (_sys.stderr.write(f"{prog}: {message}\n"), status)[1]  # noqa: E731
    source = args.file
    if source is None:
        if _sys.stdin.isatty():
            return fail(f"no FILE given, and standard input is a terminal (see '{prog} --help')", _EXIT_USAGE)
        source = "-"
    if args.to is None:
        args.to = _form_of_output_name(args.output) if args.output is not None else "text"
    terminal = args.output is None and _sys.stdout.isatty()
    if terminal and args.to in _sprintfilter.BINARY_FORMS:
        return fail(f"the {args.to} form is binary and is not written to a terminal (use '-o OUT', or a pipe)", _EXIT_USAGE)
    color = args.color == "always" or (args.color == "auto" and terminal and not _os.environ.get("NO_COLOR"))
    # Written as it comes, in constant memory: -o whole or untouched, standard output a buffer at
    # a time.
    target = args.output if args.output is not None else _StandardOutput()
    try:
        _sprintfilter.convert(source, args.to, args.encoding, output=target, **_options(args, color))
        if args.output is None:
            target.flush()
    except _StandardOutputFailed as e:
        # nothing more can reach it, not even the interpreter's flush at exit
        _os.dup2(_os.open(_os.devnull, _os.O_WRONLY), _sys.stdout.fileno())
        if e.errno == _errno.EPIPE:  # its reader has gone (| head): end quietly, as sprintcat does
            return 128 + _signal.SIGPIPE
        return fail(f"cannot write standard output: {e.strerror}", _EXIT_FAILURE)
    except _sprintfilter.NotSprintDocument as e:
        return fail(str(e), _EXIT_NOT_SPRINT)
    except ValueError as e:
        return fail(f"{e} (see '{prog} --help')", _EXIT_USAGE)
    except (OSError, _sprintfilter.Error) as e:
        return fail(str(e), _EXIT_FAILURE)
    return 0


def _form_of_output_name(path):
    """The form whose extension the output's name has (page.html: html), else text."""
    extension = _os.path.splitext(path)[1].lower()
    for form in _sprintfilter.FORMS:
        if extension and extension == _sprintfilter._native.form_extension(form):
            return form
    return "text"


class _StandardOutputFailed(Exception):
    def __init__(self, error):
        super().__init__(error.strerror)
        self.errno, self.strerror = error.errno, error.strerror


class _StandardOutput:
    """Standard output's bytes, its failures told apart from the document's."""

    def write(self, data):
        try:
            return _sys.stdout.buffer.write(data)
        except OSError as e:
            raise _StandardOutputFailed(e) from None

    def flush(self):
        try:
            _sys.stdout.buffer.flush()
        except OSError as e:
            raise _StandardOutputFailed(e) from None


def _options(args, color):
    return dict(show_format_lines=args.show_format_lines, stop_at_breaks=args.stop_at_breaks,
                resume=args.resume, color=color, wrap=args.wrap == "auto", width=args.width,
                force=args.force, filter=args.filter)


if __name__ == "__main__":
    _sys.exit(main(prog="python -m sprintfilter"))
