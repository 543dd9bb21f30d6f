#!/usr/bin/env bash
# make_forms.sh -- writes examples/forms.spr, byte by byte: what the HTML and RTF forms must also
# show: soft hyphens (036) and hard spaces (034), signs those forms escape, a right-aligned line,
# a lowered character (023 ... 021) before tabs to stops aligned (006 ... 011) on a comma and on
# a full stop, and a page break (014) inside a paragraph.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../.." && pwd)/examples/forms.spr}
{
  printf '\013L5,R55,I0,J\015\012'
  printf 'Soft hyphens let extra\036ordinary words break; hard spaces keep 5\034km and\034so on together.\015\012'
  printf 'Signs to escape: 3 < 4 & 5 > 2, a back\\slash, {braces}, "quotes" and \047apostrophes\047.\015\012'
  printf '\013J R\015\012'
  printf 'Set to the right margin\015\012'
  printf '\013L0,R65,I0,T10 20 30\015\012'
  printf 'H\0232\021O\00618\011,02\0061\011.5\015\012'
  printf 'NaCl\00658\011,44\00612\011.0\015\012'
  printf 'Before a page break\014and after it, in one paragraph.\015\012'
} >"$out"
