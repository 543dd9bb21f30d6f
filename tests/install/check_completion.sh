#!/usr/bin/env bash
# check_completion.sh -- sprintcat's bash completion, sourced into bash and asked for completions.
#   check_completion.sh COMPLETION SPRINTCAT EXAMPLES
# Each case is a command line, its cursor at the end, and the completions it must give, exactly
# (bash sorts them itself); the forms and code pages are those sprintcat itself lists.
set -uo pipefail
completion=$1 sprintcat=$2 examples=$3
source "$completion" || { echo "FAILED: cannot source $completion"; exit 1; }
complete -p sprintcat >/dev/null || { echo "FAILED: $completion does not complete sprintcat"; exit 1; }

forms=$("$sprintcat" --list-forms | tr '\n' ' ')
cp8=$("$sprintcat" --list-encodings | grep '^CP8' | tr '\n' ' ')
[ -n "$cp8" ] || { echo "FAILED: sprintcat --list-encodings lists no CP8xx page"; exit 1; }
cd "$examples" || exit 1

failures=0
# expect WORDS... -- EXPECTED: COMP_WORDS as bash splits the line (so "--to=h" is "--to" "=" "h").
expect() {
  local words=() expected
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  expected=$*
  COMP_WORDS=("$sprintcat" "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _sprintcat
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  expected=$(printf '%s\n' $expected | sort | tr '\n' ' ')
  expected=${expected% }
  if [ "$got" != "$expected" ]; then
    echo "FAILED: sprintcat ${words[*]}<TAB> gives '$got', not '$expected'"
    failures=$((failures + 1))
  fi
}

expect --to '' -- ${forms% }
expect --to h -- html
expect --to = h -- html
expect --to = '' -- ${forms% }
expect -t r -- rtf
expect -th -- -thtml
expect --encoding CP8 -- ${cp8% }
expect --encoding ISO-8859-1 -- ISO-8859-1 ISO-8859-10 ISO-8859-11 ISO-8859-13 ISO-8859-14 ISO-8859-15 ISO-8859-16
expect --color = a -- auto always
expect --wrap '' -- auto none
expect --enc -- --encoding
expect --list- -- --list-forms --list-encodings
expect --out -- --output --output-dir
expect sample. -- sample.spr
expect -o forms -- forms.spr
expect -j '' --
expect --width '' --
expect -O ../examples/forms -- 

# -O completes directories only: give it a directory beside a file of the same stem.
workdir=$(mktemp -d)
mkdir "$workdir/reports" && touch "$workdir/reports.spr"
cd "$workdir"
expect -O rep -- reports
expect rep -- reports reports.spr
cd / && rm -rf "$workdir"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "every completion as expected"
