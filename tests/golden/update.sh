#!/usr/bin/env bash
# update.sh -- regenerates the golden traces of examples/*.spr with a built sprintcat.
#   tests/golden/update.sh [BUILD_DIR [NAME...]]   (default: build, every sample)
#   tests/golden/update.sh build tables            only examples/tables.spr
#   SPRINTCAT_LAUNCHER=wine tests/golden/update.sh build-win32    runs sprintcat.exe under Wine
# Writes NAME.trace (straight through) and NAME.resume.trace (--stop-at-breaks --resume) beside
# this script, and the rendered forms NAME.txt, NAME.html, NAME.rtf, NAME.odt, NAME.docx (a
# package: its bytes; unzip -p shows its parts), NAME.md and NAME.jsonl, which every reading
# renders alike (they read paragraph by paragraph whatever the options).
# Review the changes (git diff) before committing them: the goldens are the reference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-build}
shift || true
case $build in /*) ;; *) build=$top/$build ;; esac

sprintcat=$build/sprintcat
[ -x "$sprintcat" ] || sprintcat=$build/sprintcat.exe
if [ ! -f "$sprintcat" ]; then
  echo "update.sh: no sprintcat in $build; build it first (cmake --build $build)" >&2
  exit 1
fi
read -r -a launcher <<<"${SPRINTCAT_LAUNCHER:-}"

shopt -s nullglob
if [ $# -gt 0 ]; then
  samples=()
  for name in "$@"; do
    sample=$top/examples/${name%.spr}.spr
    [ -f "$sample" ] || { echo "update.sh: no $sample" >&2; exit 1; }
    samples+=("$sample")
  done
else
  samples=("$top"/examples/*.spr)
fi
if [ ${#samples[@]} -eq 0 ]; then
  echo "update.sh: no examples/*.spr" >&2
  exit 1
fi

# Writes one golden through a temporary file, so that a failed run leaves the old one in place.
write() {
  local golden=$1
  shift
  "${launcher[@]}" "$sprintcat" "$@" >"$golden.new"
  mv "$golden.new" "$golden"
}

for sample in "${samples[@]}"; do
  name=$(basename "$sample" .spr)
  write "$here/$name.trace" --to trace "$sample"
  write "$here/$name.resume.trace" --to trace --stop-at-breaks --resume "$sample"
  write "$here/$name.txt" --to text "$sample"
  write "$here/$name.html" --to html "$sample"
  write "$here/$name.rtf" --to rtf "$sample"
  for form in odt docx jsonl; do
    write "$here/$name.$form" --to $form "$sample"
  done
  write "$here/$name.md" --to markdown "$sample"
  echo "update.sh: $name.trace, $name.resume.trace, $name.txt, $name.html, $name.rtf, $name.odt, $name.docx, $name.md, $name.jsonl"
done
