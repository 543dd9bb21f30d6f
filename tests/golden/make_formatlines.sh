#!/usr/bin/env bash
# make_formatlines.sh -- writes examples/formatlines.spr, a concert programme, byte by byte.
# Every format line (013 ... 015 012) sets a new layout for the paragraphs after it: keys I, L, R,
# J (justified), J R, J C, Spacing in each unit (li, pt, cm, mm, in, po, pi, and none) and T lists,
# one carried on from three columns and one that decreases; the last line is empty and resets all.
# Other bytes (octal escapes): 015 012 paragraph end, 002 005 027 attributes on, 016 the newest
# attribute off, 011 tab, 037 hard space.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../.." && pwd)/examples/formatlines.spr}
{
  printf '\013J C,Spacing 1.5li\015\012'
  printf '\002Riverside Choral Society\016\015\012'
  printf 'Spring Concert in the Town Hall\015\012'
  printf 'Saturday 13 May 1989 at 7.30\037pm\015\012'
  printf '\013I5,R60,J,Spacing 12pt\015\012'
  printf 'Welcome to our spring concert. This season the choir has grown to forty-two voices, and we are '
  printf 'glad to sing again in the hall where the society gave its first concert in 1921.\015\012'
  printf 'The first half brings music for Easter and the spring; after the interval the choir is joined '
  printf 'by the Riverside Youth Strings.\015\012'
  printf 'Please switch off pagers and watch alarms before the music begins.\015\012'
  printf '\013L10,R55,Spacing 0.5cm\015\012'
  printf '\005A word from the conductor\016\015\012'
  printf 'Singing together asks us to listen more than we sing. I hope that tonight you will hear '
  printf 'forty-two people listening to one another.\015\012'
  printf '\013Spacing 4mm,T8 30 50\015\012'
  printf '\027Programme\016\015\012'
  printf 'Part one\011Ave verum corpus\011Mozart\015\012'
  printf '\011Sicut cervus\011Palestrina\015\012'
  printf '\011The Lamb\011Tavener\015\012'
  printf 'Part two\011Serenade for strings\011Elgar\015\012'
  printf '\011Five folk songs\011arr. Holst\015\012'
  printf '\013J R,Spacing 0.25in\015\012'
  printf 'Interval of twenty minutes\015\012'
  printf 'Tea and coffee in the foyer\015\012'
  printf '\013Spacing 10po,T40 30\015\012'
  printf 'Tickets\011Adults 4.00\011Children 1.50\015\012'
  printf 'Programmes\0110.50\015\012'
  printf '\013I3,L2,R65,Spacing 1pi\015\012'
  printf 'Members may reserve seats for the summer concert at the door tonight.\015\012'
  printf 'New singers are welcome at rehearsals, Tuesdays at eight in the church room.\015\012'
  printf '\013J,Spacing 2\015\012'
  printf 'The society thanks the Town Council and the Friends of Riverside Music for their support of '
  printf 'this concert, and Mrs A. Brennan for the flowers.\015\012'
  printf 'Next concert: Saturday 9 December, Messiah.\015\012'
  printf '\013J C,Spacing 1li\015\012'
  printf 'Riverside Choral Society\015\012'
  printf 'Conductor: Peter Lindqvist\015\012'
  printf '\013\015\012'
  printf 'Printed by the Mill Lane Press.\015\012'
} >"$out"
