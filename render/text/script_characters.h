// script_characters.h -- the Unicode superscript and subscript forms of digits and + - = ( ),
// by which a form without raised and lowered text still shows "mc²" and "H₂O".
//
// Internal to the host side. Each form is one column wide in a monospace font. Letters have no
// such form worth using (Unicode has only some of them), so a run holding any other character
// keeps its characters as they are.
#ifndef SPRINTFILTER_RENDER_TEXT_SCRIPT_CHARACTERS_H
#define SPRINTFILTER_RENDER_TEXT_SCRIPT_CHARACTERS_H

#include <string_view>

namespace sprintrender {

// The UTF-8 of c raised (or lowered); empty when c has no such form.
inline std::string_view ScriptCharacter(char32_t c, bool raised) {
  static constexpr std::string_view kRaisedDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                       "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  static constexpr std::string_view kLoweredDigits[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                                        "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};
  if (c >= '0' && c <= '9') return (raised ? kRaisedDigits : kLoweredDigits)[c - '0'];
  switch (c) {
    case '+': return raised ? "\u207a" : "\u208a";
    case '-': return raised ? "\u207b" : "\u208b";
    case '=': return raised ? "\u207c" : "\u208c";
    case '(': return raised ? "\u207d" : "\u208d";
    case ')': return raised ? "\u207e" : "\u208e";
    default: return {};
  }
}

}  // namespace sprintrender

#endif
