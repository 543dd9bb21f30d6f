#!/usr/bin/env bash
# before_after.sh -- two builds of sprintcat on one document, beside the host floor, paired and
# pinned: the time after over the time before, and each over the floor, as medians of the
# per-round ratios.
#
#   OLD=build-old NEW=build-bench bash bench/before_after.sh DOCUMENT [FORM] [ROUNDS]
#
# OLD and NEW are build directories (Release, -DSPRINTFILTER_BENCH=ON); the floor is OLD's
# bench/null_host with OLD's library in the chunked reading the rendered forms use. CPU=N pins
# every command to core N (default 5).
set -euo pipefail
document=${1:?usage: OLD=DIR NEW=DIR bash bench/before_after.sh DOCUMENT [FORM] [ROUNDS]}
form=${2:-text} rounds=${3:-11} cpu=${CPU:-5}
old=${OLD:?OLD: the build directory before} new=${NEW:?NEW: the build directory after}
top=$(cd "$(dirname "$0")/.." && pwd)
times=$(mktemp)
trap 'rm -f "$times"' EXIT
python3 "$top/bench/paired.py" --rounds "$rounds" --json "$times" \
  "host=taskset -c $cpu $old/bench/null_host --filter $old/libsprintfilter.so.1 --stop-at-breaks $document" \
  "old=taskset -c $cpu $old/sprintcat --to $form $document" \
  "new=taskset -c $cpu $new/sprintcat --to $form $document" >/dev/null
python3 - "$times" "$document" "$form" <<'PY'
import json, statistics, sys
t = json.load(open(sys.argv[1]))
r = lambda a, b: statistics.median(x / y for x, y in zip(t[a], t[b]))  # noqa: E731
print(f"{sys.argv[2]} --to {sys.argv[3]}: old / host {r('old', 'host'):.2f}, new / host {r('new', 'host'):.2f}, "
      f"new / old {r('new', 'old'):.3f}")
PY
