// spacing_tab_keys_test.cpp -- the Spacing key (number, unit, line height) and the T key (entries,
// interval, carry-on to 30 stops), read through whole format lines; hundredths on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "proc_data.h"
#include "spacing_tab_keys.h"
#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr int kStops = 30;
constexpr int kTwipsPerColumn = 144;

std::string C(const std::string& text) { return CharsTrace(text); }
std::string Spacing(int height) { return "SetSpacing 3 " + std::to_string(height) + " 0 0\n"; }
std::string Indents(int left, int right, int first) {
  return "SetFormat 13 " + std::to_string(left) + " " + std::to_string(right) + " " + std::to_string(first) + "\n";
}

const std::string kStart = DefaultLayoutTrace() + Spacing(240);  // a chunk before any format line
const std::string kPara = "EmitBreak 1 0 -> 0\n";
const std::string kParaStop = "EmitBreak 1 0 -> 1\n";
const std::string kEnd = "EmitBreak 2 0 -> 0\n";

// The plain list of these 30 columns.
std::string TabList(const std::vector<int>& columns) {
  std::string s = "SetFormat 21 0 0 0\n";
  for (int c : columns) s += "EmitTabStop 1 0 0 " + std::to_string(c * kTwipsPerColumn) + "\n";
  return s + "SetFormat 23 0 0 0\n";
}

// The given columns, carried on to 30 by the interval.
std::vector<int> Carried(std::vector<int> columns, int interval) {
  while (columns.size() < kStops) columns.push_back(columns.back() + interval);
  return columns;
}

// ---- Hundredths ----

TEST(SpacingKey, ParseHundredths) {
  struct Case {
    const char* text;
    uint16_t hundredths;
  };
  for (const Case& c : {
           Case{"2", 200}, Case{"1.5", 150}, Case{"1.25", 125}, Case{"1.257", 125}, Case{"1.", 100}, Case{".5", 50},
           Case{"", 0}, Case{".", 0}, Case{"0.05", 5}, Case{"007", 700}, Case{"12.3", 1230}, Case{"655.35", 65535},
           Case{"655.36", 0},                       // the sum wraps
           Case{"700", 4464}, Case{"6553.6", 0},    // so does the product
           Case{"65535.99", 65535},                 // 6553500 wraps to 65436
           Case{"12345678901234567890123", 57164},  // the whole part wraps digit by digit
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sprint::ParseHundredths(c.text), c.hundredths);
  }
}

// ---- Spacing in a format line ----

struct SpacingCase {
  const char* name;
  std::vector<uint8_t> line;  // between the byte 11 and the closing 13, 10
  std::string calls;          // the echo and any key calls before the end-of-line step
  int height;
};

std::vector<SpacingCase> SpacingCases() {
  const std::string zeros23(23, '0');
  const std::string unit23 = "in" + std::string(21, 'x');
  return {
      {"lines", Bytes({"Spacing 2li"}), C("S"), 480},
      {"no unit counts as lines", Bytes({"Spacing 2"}), C("S"), 480},
      {"a point", Bytes({"Spacing 1.5li"}), C("S"), 360},
      {"centimetres", Bytes({"Spacing 2cm"}), C("S"), 1133},
      {"millimetres", Bytes({"Spacing 25mm"}), C("S"), 1417},
      {"inches", Bytes({"Spacing 1in"}), C("S"), 1440},
      {"inch counts by its first two bytes", Bytes({"Spacing 1.25inch"}), C("S"), 1800},
      {"lines spelt out", Bytes({"Spacing 3lines"}), C("S"), 720},
      {"points", Bytes({"Spacing 12pt"}), C("S"), 240},
      {"points as po", Bytes({"Spacing 3po"}), C("S"), 60},
      {"picas", Bytes({"Spacing 1pi"}), C("S"), 240},
      {"picas with decimals", Bytes({"Spacing 2.5pi"}), C("S"), 600},
      {"a space ends the unit at once; li is echoed by the line", Bytes({"Spacing 2 li"}), C("Sli"), 480},
      {"an unknown unit is one line whatever the number", Bytes({"Spacing 5xx"}), C("S"), 240},
      {"a unit of one byte never matches", Bytes({"Spacing 3l"}), C("S"), 240},
      {"no number with a unit gives 0", Bytes({"Spacing li"}), C("S"), 0},
      {"no number and no unit gives 0", Bytes({"Spacing"}), C("S"), 0},
      {"spaces before the number; the comma ends the unit and the I key follows", Bytes({"spacing   12pt,I3"}),
       C("sI3") + Indents(0, 0, 432), 240},
      {"the same with a height that shows", Bytes({"spacing 3pt,I3"}), C("sI3") + Indents(0, 0, 432), 60},
      {"a wrong letter stores nothing and is lost", Bytes({"Spacing 2,SpacinG 3li"}), C("SS 3li"), 480},
      {"the rest of the word in upper case", Bytes({"SPACE 2li"}), C("SACE 2li"), 240},
      {"the hundredths wrap", Bytes({"Spacing 700li"}), C("S"), 10713},
      {"a second point starts the unit", Bytes({"Spacing 1.5.5li"}), C("S"), 240},
      {"a leading point", Bytes({"Spacing .5li"}), C("S"), 120},
      {"two Spacing keys: the last counts", Bytes({"Spacing 2li,Spacing 1in"}), C("SS"), 1440},
      {"a number of 23 bytes is whole", Bytes({"Spacing ", zeros23.substr(1).c_str(), "2li"}), C("S"), 480},
      {"a number cut at 23 bytes; its 24th byte starts the unit", Bytes({"Spacing ", zeros23.c_str(), "2li"}), C("S"),
       240},
      {"a unit cut at 23 bytes; the byte after the cut is lost", Bytes({"Spacing 2", unit23.c_str(), "I4"}), C("S4"),
       2880},
      {"a unit of 22 bytes ends at its comma", Bytes({"Spacing 2", unit23.substr(0, 22).c_str(), ",I4"}),
       C("SI4") + Indents(0, 0, 576), 2880},
  };
}

TEST(SpacingKey, InAFormatLine) {
  for (const SpacingCase& c : SpacingCases()) {
    SCOPED_TRACE(c.name);
    TestDocument doc(Join({{11}, c.line, {13, 10}}));
    EXPECT_EQ(doc.Read(), kStart + c.calls + Spacing(c.height) + PlainTabListTrace() + kPara + kEnd);
    EXPECT_EQ(doc.Save().lineHeight, c.height);
  }
}

// The line height outlasts lines without a Spacing key, and the end of the data inside the key
// ends the number or unit being read.
TEST(SpacingKey, CarriesOverAndStopsAtTheEndOfTheData) {
  TestDocument carried(Bytes({11, "Spacing 1.5", 13, 10, "a", 13, 11, "L3", 13, 10}));
  EXPECT_EQ(carried.Read(), kStart + C("S") + Spacing(360) + PlainTabListTrace() + kPara + C("a") + kPara + C("L3") +
                                Spacing(360) + PlainTabListTrace() + kPara + kEnd);

  struct Case {
    const char* line;
    int height;
  };
  for (const Case& c : {Case{"Spacing 1.5", 360}, Case{"Spacing 2c", 240}, Case{"Spacing ", 0}, Case{"Spaci", 240}}) {
    SCOPED_TRACE(c.line);
    TestDocument doc(Bytes({11, c.line}));
    EXPECT_EQ(doc.Read(), kStart + C("S") + kEnd + Spacing(c.height) + PlainTabListTrace() + kPara + kEnd);
  }
}

// ---- T in a format line ----

struct TabCase {
  const char* name;
  std::vector<uint8_t> line;  // between the byte 11 and the closing 13, 10
  std::string echo;
  std::vector<int> columns;  // all 30
  int interval;
};

std::string ThirtyOneNumbers() {  // 2 4 ... 60 625
  std::string s = "T";
  for (int i = 1; i <= kStops; ++i) s += std::to_string(2 * i) + " ";
  return s + "625";
}

std::vector<TabCase> TabCases() {
  const std::string t31 = ThirtyOneNumbers();
  std::string t999 = "T999";
  for (int i = 1; i < kStops; ++i) t999 += " 999";
  return {
      {"an interval of 5", Bytes({"T5 10 15"}), "T5 10 15", Carried({5, 10, 15}, 5), 5},
      {"a leading space belongs to the first entry", Bytes({"T 4 8"}), "T 4 8", Carried({4, 8}, 4), 4},
      {"one entry is also the step", Bytes({"T8"}), "T8", Carried({8}, 8), 8},
      {"a decreasing list runs negative", Bytes({"T10 5"}), "T10 5", Carried({10, 5}, -5), -5},
      {"a comma inside an entry is skipped like any other byte", Bytes({"T5 10,L3"}), "T5 10,L3", Carried({5, 103}, 98),
       98},
      {"two spaces make an entry of 0", Bytes({"T5  "}), "T5  ", Carried({5, 0}, -5), -5},
      {"an entry without digits is 0", Bytes({"T5 x 10"}), "T5 x 10", Carried({5, 0, 10}, 10), 10},
      {"only three digits count", Bytes({"T1234 5"}), "T1234 5", Carried({123, 5}, -118), -118},
      {"31 numbers keep 30; the 31st loses its first byte, the line echoes the rest", Bytes({t31.c_str()}),
       t31.substr(0, t31.size() - 3) + "25", Carried({2}, 2), 2},
      {"a byte 10 inside an entry is part of it and does not end the line", Bytes({"T5", 10, "x"}), "T5\nx",
       Carried({5}, 5), 5},
      {"the widest columns", Bytes({"T999 1"}), "T999 1", Carried({999, 1}, -998), -998},
      {"the widest step upward", Bytes({"T1 999"}), "T1 999", Carried({1, 999}, 998), 998},
      {"30 entries of 999", Bytes({t999.c_str()}), t999, Carried({999}, 0), 0},
  };
}

TEST(TabKey, InAFormatLine) {
  for (const TabCase& c : TabCases()) {
    SCOPED_TRACE(c.name);
    TestDocument doc(Join({{11}, c.line, {13, 10}}));
    EXPECT_EQ(doc.Read(), kStart + C(c.echo) + Spacing(240) + TabList(c.columns) + kPara + kEnd);
    EXPECT_EQ(doc.proc->tabInterval, c.interval);
  }
}

// The byte that ends the list is the T key's: a comma after a space ends it without echo and
// lets the next key be read; at the end of the data the list is complete all the same.
TEST(TabKey, WhereTheListEnds) {
  TestDocument comma(Bytes({11, "T5 10 ,L3", 13, 10}));
  EXPECT_EQ(comma.Read(), kStart + C("T5 10 L3") + Spacing(240) + PlainTabListTrace(5, 5) + kPara + kEnd);
  EXPECT_EQ(comma.proc->leftIndent, 3u * kTwipsPerColumn);

  TestDocument within(Bytes({11, "T5 10,L3", 13, 10}));
  within.Read();
  EXPECT_EQ(within.proc->leftIndent, 0u);  // the L was part of an entry

  TestDocument atTheEnd(Bytes({11, "T5 10"}));
  EXPECT_EQ(atTheEnd.Read(), kStart + C("T5 10") + kEnd + Spacing(240) + PlainTabListTrace(5, 5) + kPara + kEnd);
}

// A T with no entry keeps the first column of the list in force as its first stop and carries it
// on by that column, as a single entry of it would.
TEST(TabKey, NoEntryKeepsTheFirstColumnAsTheStep) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // the whole document
    std::string second;          // what its last line sends, up to its paragraph break
    std::vector<int> columns;
  };
  const std::string finish = Spacing(240);
  const std::vector<Case> cases = {
      {"after the default list, T and a comma", Bytes({"a", 13, 11, "T,", 13, 10}), C("T") + finish, Carried({5}, 5)},
      {"after T8, T and a comma", Bytes({11, "T8", 13, 10, 11, "T,", 13, 10}), C("T") + finish, Carried({8}, 8)},
      {"after T10 5, T and 13: the first column, not the old interval", Bytes({11, "T10 5", 13, 10, 11, "T", 13, 10}),
       C("T") + finish, Carried({10}, 10)},
      {"after T999 1, T at the end of the data", Bytes({11, "T999 1", 13, 10, 11, "T"}), C("T") + kEnd + finish,
       Carried({999}, 999)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocument doc(c.bytes);
    const std::string trace = doc.Read();
    const std::string last = c.second + TabList(c.columns) + kPara + kEnd;
    ASSERT_GE(trace.size(), last.size());
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
    EXPECT_EQ(doc.proc->tabInterval, c.columns[0]);
  }
}

// The re-read of a T with no entry finds the list that the line itself left, whose first column
// is the one it kept, so every chunk after it starts with the same stops.
TEST(TabKey, NoEntryReadAgainAtEachChunkStart) {
  const std::vector<uint8_t> bytes = Bytes({11, "T8", 13, 10, 11, "T,", 13, 10, "a", 13, 10, "b"});
  TestDocument doc(bytes);
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::string line = C("T") + Spacing(240) + PlainTabListTrace(8, 8);
  EXPECT_EQ(doc.Read(), kStart + C("T8") + Spacing(240) + PlainTabListTrace(8, 8) + kParaStop);
  const SaveBlock block = doc.Save();
  const uint32_t offset = doc.Tell();
  EXPECT_EQ(doc.Read(), C("T8") + Spacing(240) + PlainTabListTrace(8, 8) + line + kParaStop);
  EXPECT_EQ(doc.Read(), line + C("a") + kParaStop);
  EXPECT_EQ(doc.Read(), line + C("b") + "EmitBreak 2 0 -> 1\n");

  // Back to the boundary before the second line: the first line's re-read sets the list again.
  doc.Restore(block);
  EXPECT_EQ(doc.Seek(offset), 0);
  EXPECT_EQ(doc.Read(), C("T8") + Spacing(240) + PlainTabListTrace(8, 8) + line + kParaStop);
}

}  // namespace
