// info_report.cpp -- asking VwGetInfo codes 1 to 13 and reading each answer by its shape.
#include "host/info_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosting/file_name.h"

namespace sprintcat {

namespace {

// How a host reads each answer: a 16-bit or 32-bit word, a list of 16-bit file ids, or text.
enum class Shape { kWord16, kWord32, kFileIds, kText };

struct Query {
  uint16_t code;
  const char* meaning;
  Shape shape;
  size_t textBytes;  // for kText: the bytes written, NUL included
};

constexpr Query kQueries[] = {
    {1, "save-block size (bytes)", Shape::kWord16, 0},
    {2, "figure 2", Shape::kWord16, 0},
    {3, "figure 3", Shape::kWord16, 0},
    {4, "figure 4", Shape::kWord16, 0},
    {5, "figure 5", Shape::kWord16, 0},
    {6, "formats read", Shape::kWord16, 0},
    {7, "file ids", Shape::kFileIds, 0},
    {8, "build date", Shape::kText, 12},
    {9, "build time", Shape::kText, 9},
    {10, "figure 10", Shape::kWord16, 0},
    {11, "figure 11", Shape::kWord16, 0},
    {12, "marker", Shape::kWord32, 0},
    {13, "figure 13", Shape::kWord32, 0},
};

constexpr uint16_t kFormatCountCode = 6;
// Room for the longest answer: a file id list as long as the format count can make it.
constexpr size_t kAnswerBytes = 2 * 0xFFFF + 2;

template <typename T>
T Word(const unsigned char* answer) {
  T value;
  std::memcpy(&value, answer, sizeof value);
  return value;
}

std::string PrintableText(const unsigned char* answer, size_t bytes) {
  std::string text;
  for (size_t i = 0; i < bytes && answer[i] != 0; ++i)
    text += answer[i] >= 32 && answer[i] < 127 ? char(answer[i]) : '?';
  return "\"" + text + "\"";
}

// The marker's four bytes as characters, most significant first, where they are printable.
std::string MarkerText(uint32_t marker) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(marker));
  std::string chars;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char c = static_cast<unsigned char>(marker >> shift);
    if (c < 32 || c >= 127) return hex;
    chars += char(c);
  }
  return std::string(hex) + " \"" + chars + "\"" + (marker == SF_FILTER_MARKER ? " (a Sprint filter)" : "");
}

}  // namespace

std::string InfoReport(const sprinthosting::FilterLibrary& filter) {
  VwGetInfoFn getInfo = filter.entries().getInfo;
  std::vector<unsigned char> answer(kAnswerBytes);

  // Code 7 writes one id per format, as many as code 6 counts.
  uint16_t formatCount = 1;
  if (getInfo(answer.data(), kFormatCountCode) == 1) formatCount = Word<uint16_t>(answer.data());

  std::string report = "filter library: " + sprinthosting::ShownName(filter.path()) + "\n";
  for (const Query& q : kQueries) {
    std::fill(answer.begin(), answer.end(), 0);
    char head[48];
    std::snprintf(head, sizeof head, "%2u  %-25s ", static_cast<unsigned>(q.code), q.meaning);
    std::string value;
    if (getInfo(answer.data(), q.code) != 1) {
      value = "(not answered)";
    } else if (q.shape == Shape::kWord16) {
      value = std::to_string(Word<uint16_t>(answer.data()));
    } else if (q.shape == Shape::kWord32) {
      uint32_t word = Word<uint32_t>(answer.data());
      value = q.code == SF_INFO_MARKER ? MarkerText(word) : std::to_string(word);
    } else if (q.shape == Shape::kFileIds) {
      for (uint16_t i = 0; i < formatCount; ++i)
        value += (i > 0 ? " " : "") + std::to_string(Word<uint16_t>(answer.data() + 2 * i));
      if (formatCount == 0) value = "(none)";
    } else {
      value = PrintableText(answer.data(), q.textBytes);
    }
    report += head + value + "\n";
  }
  return report;
}

}  // namespace sprintcat
