"""``python -m sprintfilter``: one document converted as sprintcat converts it, in this process.

The same options, messages and exit statuses as sprintcat for one FILE: standard input when no
FILE is given and it is not a terminal (or for ``-``), ``-t``/``--to FORM``, ``-o``/``--output
OUT`` (whole or untouched), ``--encoding``, ``--color[=WHEN]`` (``NO_COLOR`` honoured under
``auto``), ``--show-format-lines``, ``--stop-at-breaks``, ``--resume``, ``--force``,
``--filter``, ``--version``.
"""

import argparse as _argparse
import os as _os
import sys as _sys
import tempfile as _tempfile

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
    p.add_argument("-t", "--to", metavar="FORM", default="text", choices=_sprintfilter.FORMS,
                   help="the output form: " + ", ".join(_sprintfilter.FORMS) + " (default text)")
    p.add_argument("-o", "--output", metavar="OUT", help="write to OUT (whole or not at all) instead of standard output")
    p.add_argument("--encoding", metavar="NAME", default="CP437", help="the code page of bytes 128 to 255 (default CP437)")
    p.add_argument("--color", metavar="WHEN", nargs="?", const="always", default="auto",
                   choices=("auto", "always", "never"), help="attributes as terminal attributes: auto, always or never")
    p.add_argument("--show-format-lines", action="store_true", help="keep the text of format lines")
    p.add_argument("--stop-at-breaks", action="store_true", help="end a chunk at every paragraph break")
    p.add_argument("--resume", action="store_true", help="save each chunk boundary and return to it")
    p.add_argument("--force", action="store_true", help="convert it even when it does not look like a Sprint document")
    p.add_argument("--filter", metavar="PATH", help="the filter library to load")
    p.add_argument("-V", "--version", action="version", version=f"sprintfilter {_sprintfilter.__version__}")
    return p


def _write_whole(path, data):
    """data into path through a temporary file beside it, renamed over it once whole; a device
    or a pipe is written to directly."""
    if _os.path.exists(path) and not _os.path.isfile(path):
        with open(path, "wb") as device:
            device.write(data)
        return
    directory = _os.path.dirname(_os.path.abspath(path))
    fd, temporary = _tempfile.mkstemp(dir=directory, prefix="." + _os.path.basename(path) + ".")
    try:
        with _os.fdopen(fd, "wb") as out:
            out.write(data)
        _os.chmod(temporary, 0o666 & ~_umask())
        _os.replace(temporary, path)
    except BaseException:
        _os.unlink(temporary)
        raise


def _umask():
    mask = _os.umask(0)
    _os.umask(mask)
    return mask


def main(argv=None, prog="sprintfilter"):
    """Runs the command line argv (sys.argv[1:] by default); returns the exit status."""
    args = _parser(prog).parse_args(argv)
    fail = lambda message, status: (_sys.stderr.write(f"{prog}: {message}\n"), status)[1]  # noqa: E731
    source = args.file
    if source is None:
        if _sys.stdin.isatty():
            return fail(f"no FILE given, and standard input is a terminal (see '{prog} --help')", _EXIT_USAGE)
        source = "-"
    terminal = args.output is None and _sys.stdout.isatty()
    color = args.color == "always" or (args.color == "auto" and terminal and not _os.environ.get("NO_COLOR"))
    try:
        result = _sprintfilter.convert(source, args.to, args.encoding, **_options(args, color))
        data = result if isinstance(result, bytes) else result.encode("utf-8")
    except _sprintfilter.NotSprintDocument as e:
        return fail(str(e), _EXIT_NOT_SPRINT)
    except ValueError as e:
        return fail(f"{e} (see '{prog} --help')", _EXIT_USAGE)
    except (OSError, _sprintfilter.Error) as e:
        return fail(str(e), _EXIT_FAILURE)
    output = "'" + args.output + "'" if args.output is not None else "standard output"
    try:
        if args.output is not None:
            _write_whole(args.output, data)
        else:
            _sys.stdout.buffer.write(data)
            _sys.stdout.buffer.flush()
    except OSError as e:
        if args.output is None:  # nothing more can reach it, not even at exit
            _os.dup2(_os.open(_os.devnull, _os.O_WRONLY), _sys.stdout.fileno())
        return fail(f"cannot write {output}: {e.strerror or e}", _EXIT_FAILURE)
    return 0


def _options(args, color):
    return dict(show_format_lines=args.show_format_lines, stop_at_breaks=args.stop_at_breaks,
                resume=args.resume, color=color, force=args.force, filter=args.filter)


if __name__ == "__main__":
    _sys.exit(main(prog="python -m sprintfilter"))
