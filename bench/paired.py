"""paired.py -- wall times of several commands, run in turn (A B C A B C ..., the order turned by
one every round) so that each round sees the same machine at the same moment; medians.

    python3 bench/paired.py --rounds 15 --json OUT NAME=COMMAND ...

Each COMMAND runs through sh with standard output to /dev/null unless it redirects it itself; one
that ends by printing "seconds: N" on standard error is timed by N, its own measure.
Prints each command's median seconds; --json keeps every round's times, for ratios: the ratio of
two commands is the median over the rounds of their per-round ratio (a paired figure, which holds
however busy the machine is), never the best pair.
"""

import argparse
import json
import statistics
import subprocess
import sys
import time


def run_once(command: str) -> float:
    """The command's wall time; or, when it ends by printing "seconds: N" on standard error, N,
    the time it measured of itself (a conversion inside a Python process, its start left out)."""
    start = time.perf_counter()
    done = subprocess.run(["sh", "-c", command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.write(done.stderr.decode(errors="replace"))
        sys.exit(f"paired.py: '{command}' failed with status {done.returncode}")
    lines = done.stderr.decode(errors="replace").splitlines()
    if lines and lines[-1].startswith("seconds: "):
        return float(lines[-1].split()[1])
    sys.stderr.write(done.stderr.decode(errors="replace"))
    return seconds


def measure(commands: dict, rounds: int, warmup: int = 1, before: str = None) -> dict:
    """Every round's seconds of each command; before, when given, runs untimed before each one."""
    names = list(commands)

    def timed(name: str) -> float:
        if before:
            run_once(before)
        return run_once(commands[name])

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
