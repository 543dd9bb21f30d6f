#!/usr/bin/env bash
# make_sample.sh -- writes examples/sample.spr, a short library report, byte by byte.
# Control bytes (octal escapes): 013 format line, 015 012 paragraph end, 002 005 025 027 030
# attributes on, 016 the newest attribute off, 021/023 the raised/lowered pair, 011 tab,
# 006 aligned-tab mark, 037 hard space, 014 page break; 202 is a code-page letter.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../.." && pwd)/examples/sample.spr}
{
  printf '\013J C\015\012'
  printf '\002Harbour Street Lending Library\016\015\012'
  printf 'Report for the year 1988\015\012'
  printf '\015\012'
  printf '\013I5,R60,J,Spacing 1.5li\015\012'
  printf 'The library lent \02512,480\016 books this year, \005eight per cent\016 more than in 1987. '
  printf 'Members may now reserve titles by telephone.\015\012'
  printf 'Opening hours are Mon\037to\037Sat, 9\037am to 5\037pm.\0211\023\015\012'
  printf '\030Notice to members.\015\012'
  printf 'The reading room and the caf\202 close for repairs in May.\016\015\012'
  printf '\014\015\012'
  printf '\013L5,R60,Spacing 1li,T25 40\015\012'
  printf '\027Spending\016\0111987\0111988\015\012'
  printf 'Books\0063,412\011.50\0063,690\011.00\015\012'
  printf 'Periodicals\006512\011.75\006498\011.20\015\012'
  printf 'Repairs\00688\011.00\0061,250\011.00\015\012'
  printf '\013\015\012'
  printf 'Signed:\011M. Okafor, Librarian\015\012'
} >"$out"
