"""paired.py -- wall times of several commands, run in turn (A B C A B C ..., the order turned by
one every round) so that each round sees the same machine at the same moment; medians.

    python3 bench/paired.py --rounds 15 --json OUT NAME=COMMAND ...

Each COMMAND runs through sh with standard output to /dev/null unless it redirects it itself; one
that ends by printing "seconds: N" on standard error is timed by N, its own measure. From Python,
measure() also takes a command as a list of arguments, run as it is with no shell in between (a
batch of 2000 file names: the shell's start and its expanding of the names are no part of what
is measured).
Prints each command's median seconds; --json keeps every round's times, for ratios: the ratio of
two commands is the median over the rounds of their per-round ratio (a paired figure, which holds
however busy the machine is), never the best pair.
"""

import argparse
import contextlib
import json
import os
import statistics
import subprocess
import sys
import time


def run_once(command, quiet: bool = False) -> float:
    """The command's wall time; or, when it ends by printing "seconds: N" on standard error, N,
    the time it measured of itself (a conversion inside a Python process, its start left out).
    command: a line for sh, or a list of arguments run with no shell; quiet: its standard error
    is not passed on when it succeeds."""
    argv = ["sh", "-c", command] if isinstance(command, str) else command
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.write(done.stderr.decode(errors="replace"))
        shown = command if isinstance(command, str) else " ".join(command[:8]) + (" ..." if len(command) > 8 else "")
        sys.exit(f"paired.py: '{shown}' failed with status {done.returncode}")
    lines = done.stderr.decode(errors="replace").splitlines()
    if lines and lines[-1].startswith("seconds: "):
        return float(lines[-1].split()[1])
    if not quiet:
        sys.stderr.write(done.stderr.decode(errors="replace"))
    return seconds


@contextlib.contextmanager
def pinned(cpu):
    """This process, and so every command it starts, on the one core cpu while the block runs (all
    cores as before when cpu is None): two commands of a round then meet the same core, where on a
    shared machine another core may be slower or busier for one of them alone."""
    if cpu is None:
        yield
        return
    cores = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})
    try:
        yield
    finally:
        os.sched_setaffinity(0, cores)


def measure(commands: dict, rounds: int, warmup: int = 1, before: str = None, quiet: bool = False) -> dict:
    """Every round's seconds of each command; before, when given, runs untimed before each one;
    quiet: the commands' standard error is not passed on unless one fails."""
    names = list(commands)

    def timed(name: str) -> float:
        if before:
            run_once(before)
        return run_once(commands[name], quiet)

    for _ in range(warmup):
        for name in names:
            timed(name)
    times = {name: [] for name in names}
    for r in range(rounds):
        turn = names[r % len(names):] + names[:r % len(names)]
        for name in turn:
            times[name].append(timed(name))
    return times


def ratio(times: dict, over: str, under: str) -> float:
    """The median of the per-round ratios over/under."""
    return statistics.median(a / b for a, b in zip(times[over], times[under]))


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--json")
    parser.add_argument("--before", help="a command run untimed before each timed one")
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    commands = dict(c.split("=", 1) for c in args.commands)
    times = measure(commands, args.rounds, before=args.before)
    for name, t in times.items():
        print(f"{name:40s} {statistics.median(t):8.3f} s (median of {len(t)})")
    if args.json:
        with open(args.json, "w") as out:
            json.dump(times, out)


if __name__ == "__main__":
    main()
