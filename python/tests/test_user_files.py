# test_user_files.py -- nothing a user owns is lost or touched, by sprintcat and by the package:
# an output is never its document, a derived name is never written through what stands there, an
# interrupted run leaves no temporary, a replaced file keeps its mode, code pages are single-byte,
# batches read regular files only, file names cannot act on a terminal. One test per promise, over
# a table of the bad inputs, each built here; sprintcat and Python alike where both have it.
import errno
import os
import pathlib
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

import pytest

import sprintfilter
from sprintfilter.batch import convert_paths
from conftest import SPRINTCAT, sprintcat

DOCUMENT = b"Some text.\r\n\x0bL5,R60\r\nMore text, \x02bold\x0e.\r\n"
STALLING_FILTER = os.environ.get("SPRINTFILTER_STALLING_FILTER")
WAIT_SECONDS = 20  # for what a test waits on: a bug shows as this timeout, never as a hang

# The hidden temporaries: the one name of a fixed length, and those of old, named after the output.
TEMPORARY = re.compile(r"^\.(?:(?P<output>.+)\.)?(sprintcat-[A-Za-z0-9]{6}|sprintfilter-[0-9a-f]{32})$")


def default_signals():
    """For a child that is to be interrupted: the signals as a shell's foreground job has them,
    whatever this test run inherited (a background job ignores SIGINT)."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def temporaries(folder):
    return sorted(name for name in os.listdir(folder) if TEMPORARY.match(name))


def unnamed_outputs(process, folder):
    """The unnamed temporaries (O_TMPFILE) the process holds open in folder, as /proc paths: where
    the system makes them, an output that has no file yet is written into one, linked in at the end."""
    fds = "/proc/%d/fd" % process.pid
    found = []
    for fd in os.listdir(fds) if os.path.isdir(fds) else []:
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue  # closed meanwhile
        if target.startswith(str(folder) + "/#") and target.endswith(" (deleted)"):
            found.append(os.path.join(fds, fd))
    return found


def run(*args, **options):
    args = [arg if isinstance(arg, bytes) else str(arg) for arg in args]
    return subprocess.run([SPRINTCAT, *args], capture_output=True, timeout=WAIT_SECONDS, **options)


def write(path, content=DOCUMENT):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content)
    return path


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            pytest.fail("waited " + str(WAIT_SECONDS) + " s for " + what)
        time.sleep(0.002)


# ---- How a document reaches an output: sprintcat -o, sprintcat -O, and the package's batch ----

def by_output(document, output):
    """(failed, message) of sprintcat -o output document."""
    done = run("-o", output, document)
    return done.returncode != 0, done.stderr.decode()


def by_output_dir(document, output):
    """(failed, message) of sprintcat -O, whose derived name for document is output."""
    done = run("-O", output.parent, document)
    return done.returncode != 0, done.stderr.decode()


def by_batch(document, output):
    """(failed, message) of convert_paths, whose derived name for document is output."""
    [row] = convert_paths([str(document)], str(output.parent))
    return row.status != "converted", row.error or ""


ALL_WAYS = {"-o": by_output, "-O": by_output_dir, "convert_paths": by_batch}
DERIVED_WAYS = {"-O": by_output_dir, "convert_paths": by_batch}


# ---- 1. An output is never one of its inputs ----

def same_name(tmp):
    document = write(tmp / "s" / "notes.txt")
    return document, document


def hard_link(tmp):
    document = write(tmp / "in" / "notes.spr")
    (tmp / "out").mkdir()
    os.link(document, tmp / "out" / "notes.txt")
    return document, tmp / "out" / "notes.txt"


def symbolic_link(tmp):
    document = write(tmp / "in" / "notes.spr")
    (tmp / "out").mkdir()
    os.symlink(document, tmp / "out" / "notes.txt")
    return document, tmp / "out" / "notes.txt"


@pytest.mark.parametrize("way", ALL_WAYS)
@pytest.mark.parametrize("reach", [same_name, hard_link, symbolic_link], ids=lambda f: f.__name__)
def test_an_output_is_never_its_document(tmp_path, way, reach):
    document, output = reach(tmp_path)
    was_link = output.is_symlink()
    failed, message = ALL_WAYS[way](document, output)
    assert failed, message
    assert "notes.txt'" in message, message
    assert document.read_bytes() == DOCUMENT, "the document was written over"
    assert output.is_symlink() == was_link and os.path.samefile(output, document)
    assert temporaries(output.parent) == []


def test_standard_output_that_is_the_document_is_refused(tmp_path):
    document = write(tmp_path / "d.spr")
    done = subprocess.run(["sh", "-c", '"$0" "$1" >> "$1"', SPRINTCAT, document], capture_output=True,
                          timeout=WAIT_SECONDS)
    assert done.returncode == 1
    assert done.stderr.decode() == ("sprintcat: cannot write standard output: it is '" + str(document)
                                    + "' itself, which would be lost\n")
    assert document.read_bytes() == DOCUMENT


# ---- 2. A derived name is only ever a regular file, made beside it and renamed there ----

def planted_link_to_a_file(out, tmp):
    victim = write(tmp / "victim", b"the user's own file\n")
    os.symlink(victim, out / "doc.txt")
    return lambda: victim.read_bytes() == b"the user's own file\n" and os.readlink(out / "doc.txt") == str(victim)


def planted_link_to_a_fifo(out, tmp):
    os.mkfifo(tmp / "fifo")
    os.symlink(tmp / "fifo", out / "doc.txt")
    return lambda: stat.S_ISFIFO(os.stat(tmp / "fifo").st_mode) and (out / "doc.txt").is_symlink()


def planted_link_to_a_device(out, tmp):
    os.symlink("/dev/null", out / "doc.txt")
    return lambda: os.readlink(out / "doc.txt") == "/dev/null"


def planted_link_to_nothing(out, tmp):
    os.symlink(tmp / "made-by-nobody", out / "doc.txt")
    return lambda: not (tmp / "made-by-nobody").exists() and (out / "doc.txt").is_symlink()


def a_fifo(out, tmp):
    os.mkfifo(out / "doc.txt")
    return lambda: stat.S_ISFIFO(os.lstat(out / "doc.txt").st_mode)


def a_socket(out, tmp):
    listening = socket.socket(socket.AF_UNIX)
    listening.bind(str(out / "doc.txt"))
    return lambda: stat.S_ISSOCK(os.lstat(out / "doc.txt").st_mode)


@pytest.mark.parametrize("way", DERIVED_WAYS)
@pytest.mark.parametrize("plant", [planted_link_to_a_file, planted_link_to_a_fifo, planted_link_to_a_device,
                                   planted_link_to_nothing, a_fifo, a_socket], ids=lambda f: f.__name__)
def test_a_derived_name_is_never_written_through(tmp_path, way, plant):
    document = write(tmp_path / "in" / "doc.spr")
    out = tmp_path / "out"
    out.mkdir()
    untouched = plant(out, tmp_path)
    failed, message = DERIVED_WAYS[way](document, out / "doc.txt")
    assert failed, message
    assert re.search(r"cannot write '[^']*doc\.txt': (a symbolic link|a FIFO|a socket) stands there", message), message
    assert untouched()
    assert temporaries(out) == []


def test_a_given_name_is_followed_and_written_as_named(tmp_path):
    document = write(tmp_path / "doc.spr")
    expected = sprintcat(document)[1]
    # A link the user named: the file it points to is replaced, the link stays.
    target = write(tmp_path / "real.txt", b"earlier\n")
    os.symlink("real.txt", tmp_path / "link.txt")
    assert run("-o", tmp_path / "link.txt", document).returncode == 0
    assert os.readlink(tmp_path / "link.txt") == "real.txt" and target.read_bytes() == expected
    # A FIFO the user named whose reader goes away is a failed write, said so.
    os.mkfifo(tmp_path / "fifo")
    big = write(tmp_path / "big.spr", b"A line of text.\r\n" * 100000)
    writer = subprocess.Popen([SPRINTCAT, "-o", tmp_path / "fifo", big], stderr=subprocess.PIPE)
    with open(tmp_path / "fifo", "rb") as reader:
        reader.read(1)
    assert writer.wait(WAIT_SECONDS) == 1
    assert writer.stderr.read().decode() == "sprintcat: cannot write '" + str(tmp_path / "fifo") + "': Broken pipe\n"
    assert temporaries(tmp_path) == []


# ---- 3. An interrupted run removes its temporaries and ends by the signal ----

@pytest.mark.skipif(STALLING_FILTER is None, reason="needs the stalling filter of the build")
@pytest.mark.parametrize("batch", [False, True], ids=["-o", "-O"])
@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP], ids=lambda s: s.name)
def test_an_interrupted_run_leaves_no_temporary(tmp_path, batch, signal_number):
    # The filter waits for ever once a document is open: the outputs' temporaries stand meanwhile.
    documents = [write(tmp_path / "in" / ("doc%d.spr" % i)) for i in range(3 if batch else 1)]
    out = tmp_path / "out"
    write(out / "doc0.txt", b"an earlier output\n")
    args = ["-O", out, "-j", "2", *documents] if batch else ["-o", out / "doc0.txt", documents[0]]
    process = subprocess.Popen([SPRINTCAT, "--filter", STALLING_FILTER, *map(str, args)], stderr=subprocess.PIPE,
                               preexec_fn=default_signals)
    # doc0's output, which stands already, is replaced through a named temporary; a new one may be
    # written unnamed, linked in at the end.
    wait_for(lambda: len(temporaries(out)) + len(unnamed_outputs(process, out)) == (2 if batch else 1),
             "the temporaries")
    assert all(TEMPORARY.match(name).group("output") in (None, "doc0.txt", "doc1.txt", "doc2.txt")
               for name in temporaries(out))
    process.send_signal(signal_number)
    assert process.wait(WAIT_SECONDS) == -signal_number
    assert temporaries(out) == []
    assert sorted(os.listdir(out)) == ["doc0.txt"] and (out / "doc0.txt").read_bytes() == b"an earlier output\n"


def test_a_run_stopped_mid_write_leaves_no_temporary(tmp_path):
    document = write(tmp_path / "big.spr", b"A line of text in a long document.\r\n" * 1500000)
    process = subprocess.Popen([SPRINTCAT, "-o", tmp_path / "big.txt", document], preexec_fn=default_signals)
    written = lambda: ([n for n in temporaries(tmp_path) if os.path.getsize(tmp_path / n) > 0] +  # noqa: E731
                       [f for f in unnamed_outputs(process, tmp_path) if os.path.getsize(f) > 0])
    wait_for(written, "the temporary to fill")
    process.send_signal(signal.SIGSTOP)  # held mid-write, so that the signal below meets it there
    assert written()
    process.send_signal(signal.SIGTERM)
    process.send_signal(signal.SIGCONT)
    assert process.wait(WAIT_SECONDS) == -signal.SIGTERM
    assert sorted(os.listdir(tmp_path)) == ["big.spr"]


def test_an_output_is_made_only_once_its_document_has_opened(tmp_path):
    os.mkfifo(tmp_path / "fifo")  # no writer comes: sprintcat waits in the open
    process = subprocess.Popen([SPRINTCAT, "-o", tmp_path / "out.txt", tmp_path / "fifo"], preexec_fn=default_signals)
    time.sleep(0.3)
    assert sorted(os.listdir(tmp_path)) == ["fifo"]
    process.send_signal(signal.SIGINT)
    assert process.wait(WAIT_SECONDS) == -signal.SIGINT
    assert sorted(os.listdir(tmp_path)) == ["fifo"]


# ---- 4. A replaced file keeps its mode (and owner); a new one gets the umask's ----

MODE_CASES = [
    # (mode of the file there before, or None; the umask; the mode after)
    pytest.param(0o600, 0o022, 0o600, id="600 kept"),
    pytest.param(0o640, 0o077, 0o640, id="640 kept"),
    pytest.param(0o755, 0o022, 0o755, id="755 kept"),
    pytest.param(None, 0o022, 0o644, id="new under umask 022"),
    pytest.param(None, 0o027, 0o640, id="new under umask 027"),
    pytest.param(0o4755, 0o022, 0o755, id="setuid cleared"),
    pytest.param(0o2750, 0o022, 0o750, id="setgid cleared"),
    pytest.param(0o6711, 0o077, 0o711, id="both cleared"),
]


@pytest.mark.parametrize("way", ["-o", "-O", "convert_paths"])
@pytest.mark.parametrize("before, mask, after", MODE_CASES)
def test_a_replaced_file_keeps_its_mode(tmp_path, way, before, mask, after):
    document = write(tmp_path / "doc.spr")
    out = tmp_path / "out" / "doc.txt"
    out.parent.mkdir()
    if before is not None:
        out.write_bytes(b"earlier\n")
        os.chmod(out, before)
    if way == "convert_paths":  # the package reads the umask when it loads: a process of its own
        code = "import sys; from sprintfilter.batch import convert_paths; sys.exit(convert_paths([sys.argv[1]], sys.argv[2])[0].status != 'converted')"
        args = [sys.executable, "-c", code, document, out.parent]
    else:
        args = [SPRINTCAT, *(["-o", out] if way == "-o" else ["-O", out.parent]), document]
    done = subprocess.run(list(map(str, args)), preexec_fn=lambda: os.umask(mask), timeout=WAIT_SECONDS)
    assert done.returncode == 0
    assert out.read_bytes() != b"earlier\n"
    assert stat.S_IMODE(os.stat(out).st_mode) == after


@pytest.mark.skipif(os.geteuid() != 0, reason="only root can give a file to another owner")
def test_a_replaced_file_keeps_its_owner(tmp_path):
    document = write(tmp_path / "doc.spr")
    out = write(tmp_path / "doc.txt", b"earlier\n")
    os.chown(out, 4321, 4322)
    assert run("-o", out, document).returncode == 0
    assert (os.stat(out).st_uid, os.stat(out).st_gid) == (4321, 4322)


# ---- 5. Code pages are single-byte ----

NOT_CODE_PAGES = [
    ("UTF-8", "byte 0xC2 begins a sequence of more than one byte"),
    ("UTF-16", "byte 0x00 begins a sequence of more than one byte"),
    ("UTF-32", "byte 0x00 begins a sequence of more than one byte"),
    ("UCS-2", "byte 0x00 begins a sequence of more than one byte"),
    ("SHIFT_JIS", "byte 0x81 begins a sequence of more than one byte"),
    ("ISO-2022-JP", "byte 0x1B begins a sequence of more than one byte"),
    ("ISO-2022-KR", "byte 0x0E stands for no character (a shift of state)"),
]


@pytest.mark.parametrize("name, why", NOT_CODE_PAGES, ids=[name for name, _ in NOT_CODE_PAGES])
def test_an_encoding_that_is_not_a_code_page_is_refused(tmp_path, name, why):
    document = write(tmp_path / "doc.spr")
    message = "not a single-byte code page, since " + why + ": '" + name + "'"
    done = run("--encoding", name, document)
    assert (done.returncode, done.stdout) == (2, b"")
    assert done.stderr.decode() == "sprintcat: " + message + " for '--encoding' (see 'sprintcat --help')\n"
    for call in (lambda: sprintfilter.convert(document, encoding=name),
                 lambda: sprintfilter.paragraphs(document, encoding=name),
                 lambda: convert_paths([str(document)], str(tmp_path / "out"), encoding=name)):
        with pytest.raises(ValueError, match=re.escape(message)):
            call()


def test_a_code_page_still_converts_and_the_empty_name_is_refused(tmp_path):
    document = write(tmp_path / "doc.spr", b"caf\x82\r\n")
    assert sprintcat("--encoding", "CP850", document)[1] == "café\n".encode()
    assert sprintfilter.convert(document, encoding="CP850") == "café\n"
    assert run("--encoding=", document).returncode == 2
    with pytest.raises(ValueError, match="no encoding named"):
        sprintfilter.convert(document, encoding="")


# ---- 6. Python refuses NUL in paths; a batch reads regular files only; Ctrl-C is honoured ----

@pytest.mark.parametrize("call", [
    lambda: sprintfilter.convert("a\x00zzz"),
    lambda: sprintfilter.paragraphs("a\x00zzz"),
    lambda: sprintfilter.identify("a\x00zzz"),
    lambda: sprintfilter.convert(b"text\r\n", filter="lib\x00other.so"),
    lambda: convert_paths(["a"], "out\x00elsewhere"),
], ids=["convert", "paragraphs", "identify", "filter", "convert_paths out_dir"])
def test_a_path_with_a_nul_is_refused(tmp_path, monkeypatch, call):
    monkeypatch.chdir(tmp_path)
    write(tmp_path / "a")
    with pytest.raises(ValueError, match="NUL"):
        call()
    assert sorted(os.listdir(tmp_path)) == ["a"]


def test_a_batch_refuses_what_is_not_a_regular_file(tmp_path):
    good = write(tmp_path / "good.spr")
    os.mkfifo(tmp_path / "fifo.spr")  # no writer ever comes
    listening = socket.socket(socket.AF_UNIX)
    listening.bind(str(tmp_path / "socket.spr"))
    refused = {str(tmp_path / "fifo.spr"): "a FIFO", "/dev/zero": "a character device",
               str(tmp_path / "socket.spr"): None}
    done = run("-O", tmp_path / "out", *refused, good)
    assert done.returncode == 1
    lines = done.stderr.decode().splitlines()
    assert lines[-1] == "1 converted, 0 refused, 3 failed"
    table = {row.path: row for row in convert_paths([*refused, str(good)], str(tmp_path / "out2"))}
    assert table[str(good)].status == "converted"
    for path, kind in refused.items():
        message = [line for line in lines if "'" + path + "'" in line]
        assert len(message) == 1, lines
        if kind is not None:
            assert message[0] == "sprintcat: cannot convert '" + path + "': it is " + kind + \
                ", and a batch converts regular files only"
        assert table[path].status == "failed" and table[path].error == message[0][len("sprintcat: "):]
    assert sorted(os.listdir(tmp_path / "out")) == ["good.txt"]


CTRL_C_CHILD = r"""
import sys
import sprintfilter
form, kind, path = sys.argv[1:]
source = bytes(2 ** 29) if kind == "bytes" else path
print("ready", flush=True)
try:
    if form == "paragraphs":
        for _ in sprintfilter.paragraphs(source, force=True):
            pass
    else:
        sprintfilter.convert(source, to=form, force=True)
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
"""


@pytest.fixture(scope="module")
def long_document(tmp_path_factory):
    # A GiB of byte 0, which the filter reads and drops: seconds in one chunk, no disk, no memory.
    path = tmp_path_factory.mktemp("long") / "long.spr"
    with open(path, "wb") as f:
        f.truncate(2 ** 30)
    return path


@pytest.mark.parametrize("form, kind", [("text", "path"), ("trace", "path"), ("html", "path"), ("rtf", "path"),
                                        ("trace", "bytes"), ("paragraphs", "path"), ("paragraphs", "bytes"),
                                        ("text", "fifo"), ("paragraphs", "fifo")])
def test_ctrl_c_stops_a_conversion_in_python(long_document, tmp_path, form, kind):
    # A FIFO without a writer holds the conversion in its open.
    path = long_document
    if kind == "fifo":
        path = tmp_path / "fifo"
        os.mkfifo(path)
    child = subprocess.Popen([sys.executable, "-c", CTRL_C_CHILD, form, kind, str(path)],
                             stdout=subprocess.PIPE, text=True, preexec_fn=default_signals)
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.3)  # into the conversion
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    # A conversion that went on to its end would print "finished", seconds later.
    assert child.stdout.read() == "interrupted\n"
    assert child.wait(WAIT_SECONDS) == 0
    assert time.monotonic() - sent < 1, "Ctrl-C took its time"


# ---- 7. A document past 32-bit offsets is refused at open ----

def test_a_document_past_32_bit_offsets_is_refused_before_any_output(tmp_path):
    big = tmp_path / "big.spr"
    with open(big, "wb") as f:
        f.truncate(2 ** 32)  # sparse: one byte more than offsets reach
    message = ("cannot convert '" + str(big) + "': it has 4294967296 bytes, more than the 4294967295 "
               "(4 GiB less one) that 32-bit stream offsets reach")
    done = run("-o", tmp_path / "big.txt", big)
    assert (done.returncode, done.stderr.decode()) == (1, "sprintcat: " + message + "\n")
    assert sorted(os.listdir(tmp_path)) == ["big.spr"]
    for call in (lambda: sprintfilter.convert(big), lambda: sprintfilter.paragraphs(big)):
        with pytest.raises(OSError) as raised:
            call()
        assert raised.value.errno == errno.EFBIG and str(raised.value) == message
    [row] = convert_paths([str(big)], str(tmp_path / "out"))
    assert (row.status, row.error) == ("failed", message)


# ---- 8. File names cannot act on a terminal ----

# ESC ] 0 ; ... BEL retitles a terminal, ESC [ 2 J clears it; C2 85 is a C1 control in UTF-8, and a
# lone 0x9B is CSI to a terminal that takes 8-bit controls.
HOSTILE = b"report\x1b]0;owned\x07\x1b[2J\nnext\xc2\x85\x9b1m.spr"
SHOWN = "report\\033]0;owned\\007\\033[2J\\nnext\\302\\205\\2331m.spr"
PYTHON_HOSTILE = "report\x1b]0;owned\x07\x1b[2J\nnext\u0085.spr"  # a str: no lone byte
PYTHON_SHOWN = "report\\033]0;owned\\007\\033[2J\\nnext\\302\\205.spr"
CONTROLS = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\x9b")


def test_a_file_name_cannot_act_on_a_terminal(tmp_path):
    folder = os.fsencode(tmp_path) + b"/"
    document = folder + HOSTILE
    with open(document, "wb") as f:
        f.write(DOCUMENT)
    missing = folder + b"gone" + HOSTILE
    shown_missing = str(tmp_path) + "/gone" + SHOWN
    done = run("--identify", document)
    assert done.returncode == 0
    assert done.stdout.decode() == str(tmp_path) + "/" + SHOWN + ": Sprint document (" + \
        sprintfilter.identify(DOCUMENT).reason + ")\n"
    messages = [run(missing).stderr, run("-O", tmp_path / "out", missing).stderr.splitlines()[0] + b"\n",
                run("--identify", missing).stderr]
    for message in messages:
        assert message == ("sprintcat: cannot open '" + shown_missing + "': No such file or directory\n").encode()
    with pytest.raises(FileNotFoundError) as raised:
        sprintfilter.convert(str(tmp_path / ("gone" + PYTHON_HOSTILE)))
    assert str(raised.value) == "cannot open '" + str(tmp_path) + "/gone" + PYTHON_SHOWN + "': No such file or directory"
    for text in [done.stdout, *messages, str(raised.value).encode()]:
        assert not CONTROLS.search(text.rstrip(b"\n")), text


# ---- 9. A descriptor named as the output is written through, where it stands ----

def python_convert(document, output):
    return [sys.executable, "-c", "import sys, sprintfilter; sprintfilter.convert(sys.argv[1], output=sys.argv[2])",
            str(document), str(output)]


@pytest.mark.parametrize("way", ["sprintcat", "python"])
@pytest.mark.parametrize("name", ["/dev/stdout", "/proc/self/fd/1", "/dev/fd/1", "a link to /dev/stdout"])
@pytest.mark.parametrize("shell, before, after", [
    ('echo PREV > "$log"; "$@" >> "$log"', b"PREV\n", b""),
    ('{ echo header; "$@"; echo footer; } > "$log"', b"header\n", b"footer\n"),
], ids=["appended", "between"])
def test_a_descriptor_named_is_written_through_where_it_stands(tmp_path, way, name, shell, before, after):
    document = write(tmp_path / "doc.spr")
    if name.startswith("a link"):
        os.symlink("/dev/stdout", tmp_path / "link")
        name = str(tmp_path / "link")
    args = [SPRINTCAT, "-o", name, str(document)] if way == "sprintcat" else python_convert(document, name)
    log = tmp_path / "log"
    done = subprocess.run(["sh", "-c", 'log=$1; shift; ' + shell, "sh", str(log), *args], capture_output=True,
                          timeout=WAIT_SECONDS)
    assert done.returncode == 0, done.stderr
    assert log.read_bytes() == before + sprintfilter.convert(str(document)).encode() + after
    assert sorted(os.listdir(tmp_path)) == sorted(["doc.spr", "log"] + (["link"] if "link" in name else []))


# ---- 10. A replaced file is whole or untouched, whatever ends the run, and any name that works new ----

BIG = b"A line of text in a long document.\r\n" * 1500000


def no_core():
    default_signals()
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


@pytest.mark.parametrize("way, ending", [
    *[("-o", s) for s in ("SIGKILL", "SIGQUIT", "SIGUSR1", "SIGALRM", "SIGTERM", "file-size limit")],
    ("-O", "SIGKILL"), ("-O", "file-size limit"), ("convert_paths", "SIGKILL"), ("convert_paths", "SIGTERM"),
])
def test_a_replaced_file_stays_as_it_was_and_nothing_is_left(tmp_path, way, ending):
    documents = [write(tmp_path / "in" / ("big%d.spr" % i), BIG) for i in range(2 if way != "-o" else 1)]
    out = tmp_path / "out"
    earlier = {d.stem + ".txt": b"earlier output of " + d.name.encode() for d in documents}
    for name, content in earlier.items():
        write(out / name, content)
    if way == "-o":
        args = [SPRINTCAT, "-o", out / "big0.txt", documents[0]]
    elif way == "-O":
        args = [SPRINTCAT, "-O", out, "-j", "2", *documents]
    else:
        args = [sys.executable, "-c", "import sys; from sprintfilter.batch import convert_paths; "
                "convert_paths(sys.argv[2:], sys.argv[1], per_task=1)", out, *documents]
    args = list(map(str, args))
    if ending == "file-size limit":  # a write past it fails (SIGXFSZ ignored): said so, status 1
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100 * 1024, resource.RLIM_INFINITY))  # noqa: E731
        done = subprocess.run(args, capture_output=True, timeout=WAIT_SECONDS, preexec_fn=limit)
        assert done.returncode == 1
        assert "big0.txt': File too large" in done.stderr.decode(), done.stderr
    else:
        process = subprocess.Popen(args, preexec_fn=no_core)
        wait_for(lambda: [f for f in unnamed_outputs(process, out) if os.path.getsize(f) > 0], "an output to fill")
        process.send_signal(getattr(signal, ending))
        assert process.wait(WAIT_SECONDS) == -getattr(signal, ending)
    assert {name: (out / name).read_bytes() for name in os.listdir(out)} == earlier


@pytest.mark.parametrize("way", ALL_WAYS)
@pytest.mark.parametrize("exists", [False, True], ids=["new", "existing"])
def test_the_longest_name_works_new_and_existing(tmp_path, way, exists):
    stem = "n" * 251  # with ".txt", the longest name the system takes
    document = write(tmp_path / "in" / (stem + ".spr"))
    output = tmp_path / "out" / (stem + ".txt")
    write(output, b"earlier\n") if exists else output.parent.mkdir()
    failed, message = ALL_WAYS[way](document, output)
    assert not failed, message
    assert output.read_bytes() == sprintfilter.convert(str(document)).encode()
    assert os.listdir(output.parent) == [output.name]


# ---- 11. A file the user could not write is not replaced ----

OTHER_USER = 65534  # nobody


def as_the_user():
    """How to run as a user other than root: this one, or nobody when this is root."""
    if os.geteuid() != 0:
        return None
    return lambda: (os.setgroups([]), os.setgid(OTHER_USER), os.setuid(OTHER_USER))


@pytest.mark.parametrize("way", ["-o", "-O", "convert_paths"])
def test_a_file_the_user_could_not_write_is_not_replaced(way):
    become = as_the_user()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="unwritable-"))  # pytest's own folders are closed to others
    try:
        if become is not None:  # root may write anything: the check is another user's
            for path in folder.parents:
                if not os.stat(path).st_mode & stat.S_IXOTH:
                    pytest.skip("%s is closed to other users: no user but root can run here" % path)
            os.chown(folder, OTHER_USER, OTHER_USER)
        document = write(folder / "doc.spr")
        output = write(folder / "out" / "doc.txt", b"read-only\n")
        os.chmod(output, 0o444)
        if become is not None:
            for path in (document, output.parent, output):
                os.chown(path, OTHER_USER, OTHER_USER)
        args = {"-o": [SPRINTCAT, "-o", output, document], "-O": [SPRINTCAT, "-O", output.parent, document],
                "convert_paths": [sys.executable, "-c", "import sys; from sprintfilter.batch import convert_paths; "
                                  "[row] = convert_paths([sys.argv[1]], sys.argv[2]); print(row.error); "
                                  "sys.exit(row.status != 'converted')", document, output.parent]}[way]
        done = subprocess.run(list(map(str, args)), capture_output=True, timeout=WAIT_SECONDS, preexec_fn=become)
        assert done.returncode == 1, done
        assert "cannot write '" + str(output) + "': Permission denied" in (done.stdout + done.stderr).decode()
        assert output.read_bytes() == b"read-only\n" and stat.S_IMODE(os.stat(output).st_mode) == 0o444
        assert os.listdir(output.parent) == ["doc.txt"]
    finally:
        shutil.rmtree(folder)


# ---- 12. A folder under DIR that is a link is refused, by sprintcat and by the package alike ----

@pytest.mark.parametrize("way", ["-O --keep-folders", "convert_paths relative_to"])
def test_a_folder_under_dir_that_is_a_link_is_refused(tmp_path, way):
    write(tmp_path / "in" / "a" / "r.spr")
    out, elsewhere = tmp_path / "out", tmp_path / "elsewhere"
    out.mkdir()
    elsewhere.mkdir()
    os.symlink(elsewhere, out / "a")
    if way.startswith("-O"):
        done = run("-O", out, "--keep-folders", "a/r.spr", cwd=tmp_path / "in")
        assert done.returncode == 1
        message = done.stderr.decode().splitlines()[0]
        assert message.startswith("sprintcat: ") and message.endswith(" (converting 'a/r.spr')")
        message = message[len("sprintcat: "):-len(" (converting 'a/r.spr')")]
    else:
        [row] = convert_paths([str(tmp_path / "in" / "a" / "r.spr")], str(out), relative_to=str(tmp_path / "in"))
        assert row.status == "failed"
        message = row.error
    assert message == "cannot write into '%s/a': it is a link, and its outputs would not be under '%s'" % (out, out)
    assert os.listdir(elsewhere) == []


# ---- 13. A bad path is its own row; names and values in messages cannot act on a terminal ----

def test_a_bad_path_is_its_rows_failure_and_the_batch_goes_on(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    write(tmp_path / "in" / "good.spr")
    write(tmp_path / "other" / "outside.spr")
    rows = [  # (path, status, what its message says)
        ("in/good.spr", "converted", None),
        ("in/a\x00\x1b[2J.spr", "failed", "cannot convert 'in/a\\000\\033[2J.spr': a file name cannot hold a NUL byte"),
        ("other/outside.spr", "refused", "cannot convert 'other/outside.spr': it is not under 'in'"),
        (str(tmp_path / "other" / "outside.spr"), "refused", "it is not under 'in'"),
        ("in/../../outside.spr", "refused", "it is not under 'in'"),
        ("in/\x00", "failed", "a file name cannot hold a NUL byte"),
    ]
    table = convert_paths([path for path, _, _ in rows], "out", relative_to="in")
    assert [(row.path, row.status) for row in table] == [(path, status) for path, status, _ in rows]
    for row, (_, _, said) in zip(table, rows):
        assert (row.error is None) if said is None else (said in row.error), row
        assert row.error is None or not CONTROLS.search(row.error.encode()), row
    assert os.listdir("out") == ["good.txt"]


ESCAPE = "\x1b[31m"


def test_a_value_in_a_message_cannot_act_on_a_terminal(tmp_path):
    document = write(tmp_path / "doc.spr")
    shown = "'\\033[31m'"
    said = [run("--encoding", ESCAPE, document).stderr.decode(),
            run("--encoding", ESCAPE, "-O", tmp_path / "out", document).stderr.decode(),
            run("--to", ESCAPE, document).stderr.decode()]
    for call in (lambda: sprintfilter.convert(b"text\r\n", encoding=ESCAPE),
                 lambda: sprintfilter.convert(b"text\r\n", to=ESCAPE),
                 lambda: convert_paths([str(document)], str(tmp_path / "out2"), encoding=ESCAPE),
                 lambda: convert_paths([str(document)], str(tmp_path / "out2"), to=ESCAPE)):
        with pytest.raises(ValueError) as raised:
            call()
        said.append(str(raised.value))
    for message in said:
        assert shown in message, message
        assert not CONTROLS.search(message.rstrip("\n").encode()), message


SWAP_SHIM = os.environ.get("SPRINTFILTER_SWAP_SHIM")


@pytest.mark.skipif(SWAP_SHIM is None or not hasattr(os, "O_TMPFILE"), reason="needs the build's swapping shim")
@pytest.mark.parametrize("way", ["-O --keep-folders", "convert_paths relative_to"])
def test_a_folder_swapped_for_a_link_at_the_first_output_is_never_written_through(tmp_path, way):
    # The shim swaps out/a for a link to elsewhere as the first output is made: after the folders
    # were looked at and opened, before anything is written or linked in.
    write(tmp_path / "in" / "a" / "r.spr")
    out, elsewhere = tmp_path / "out", tmp_path / "elsewhere"
    (out / "a").mkdir(parents=True)
    elsewhere.mkdir()
    env = dict(os.environ, LD_PRELOAD=SWAP_SHIM, SPRINTFILTER_SWAP_FOLDER=str(out / "a"),
               SPRINTFILTER_SWAP_TARGET=str(elsewhere))
    if way.startswith("-O"):
        args = [SPRINTCAT, "-O", out, "--keep-folders", "a/r.spr"]
    else:
        args = [sys.executable, "-c", "import sys; from sprintfilter.batch import convert_paths; "
                "sys.exit(convert_paths(['a/r.spr'], sys.argv[1], relative_to='.')[0].status != 'converted')", out]
    done = subprocess.run(list(map(str, args)), cwd=tmp_path / "in", env=env, capture_output=True, timeout=WAIT_SECONDS)
    assert done.returncode == 0, done.stderr
    assert os.readlink(out / "a") == str(elsewhere), "the shim did not swap the folder"
    assert os.listdir(elsewhere) == []
    assert os.listdir(out / "a.real") == ["r.txt"]
