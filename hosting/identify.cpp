// identify.cpp -- the rules of identify.h over a file's first bytes: signatures, NULs, control
// bytes without a meaning, line ends and format lines.
#include "hosting/identify.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "layout/failure.h"

namespace sprinthosting {

namespace {

// One piece of a signature: bytes that stand at an offset from the start.
struct SignaturePart {
  size_t offset;
  std::string_view bytes;
};

struct Signature {
  SignaturePart first;
  SignaturePart second;  // empty bytes: none
  const char* name;
};

using namespace std::string_view_literals;

// Signatures of formats a user may hand us by mistake; each is long enough that text does not
// begin with it by chance.
// clang-format off
const Signature kSignatures[] = {
    {{0, "\x7f" "ELF"sv}, {}, "an ELF executable or library"},
    {{0, "%PDF-"sv}, {}, "a PDF document"},
    {{0, "%!PS"sv}, {}, "a PostScript document"},
    {{0, "\x89PNG\r\n\x1a\n"sv}, {}, "a PNG image"},
    {{0, "\xff\xd8\xff"sv}, {}, "a JPEG image"},
    {{0, "GIF87a"sv}, {}, "a GIF image"},
    {{0, "GIF89a"sv}, {}, "a GIF image"},
    {{0, "PK\x03\x04"sv}, {}, "a ZIP archive (or a document packed in one, such as .docx or .odt)"},
    {{0, "PK\x05\x06"sv}, {}, "a ZIP archive (an empty one)"},
    {{0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv}, {}, "an OLE2 compound file (such as a Word .doc or an Excel .xls)"},
    {{0, "\x1f\x8b\x08"sv}, {}, "gzip-compressed data"},
    {{0, "BZh"sv}, {4, "1AY&SY"sv}, "bzip2-compressed data"},
    {{0, "\xfd" "7zXZ\x00"sv}, {}, "xz-compressed data"},
    {{0, "\x28\xb5\x2f\xfd"sv}, {}, "zstd-compressed data"},
    {{0, "7z\xbc\xaf\x27\x1c"sv}, {}, "a 7-Zip archive"},
    {{0, "Rar!\x1a\x07"sv}, {}, "a RAR archive"},
    {{257, "ustar"sv}, {}, "a tar archive"},
    {{0, "{\\rtf"sv}, {}, "an RTF document"},
    {{0, "<?xml"sv}, {}, "an XML document"},
};
// clang-format on

bool HasPart(std::span<const uint8_t> data, const SignaturePart& part) {
  if (part.bytes.empty()) return true;
  if (data.size() < part.offset + part.bytes.size()) return false;
  return std::memcmp(data.data() + part.offset, part.bytes.data(), part.bytes.size()) == 0;
}

uint32_t Word32(std::span<const uint8_t> data, size_t at) {
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24;
}

// "MZ" alone is too short to tell; a Windows executable also names its "PE\0\0" header at 0x3C.
bool IsWindowsExecutable(std::span<const uint8_t> data) {
  if (data.size() < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
  uint32_t header = Word32(data, 0x3C);
  return header <= data.size() - 4 && std::memcmp(data.data() + header, "PE\0\0", 4) == 0;
}

const char* SignatureOf(std::span<const uint8_t> data) {
  for (const Signature& s : kSignatures)
    if (HasPart(data, s.first) && HasPart(data, s.second)) return s.name;
  if (IsWindowsExecutable(data)) return "a Windows executable (PE)";
  return nullptr;
}

// The control bytes the reader ignores, bar 0 (rule 4) and 10 (a line end).
// clang-format off
constexpr bool IsMeaninglessControl(uint8_t byte) {
  switch (byte) {
    case 1: case 3: case 4: case 7: case 8: case 16: case 18: case 20: case 22: case 25: case 26:
    case 27: case 29:
      return true;
    default:
      return false;
  }
}
// clang-format on

// clang-format off
constexpr bool IsAttributeByte(uint8_t byte) {
  switch (byte) {
    case 2: case 5: case 14: case 15: case 17: case 19: case 21: case 23: case 24:
      return true;
    default:
      return false;
  }
}
// clang-format on

constexpr bool IsFormatKey(uint8_t byte) {
  return byte == 'I' || byte == 'J' || byte == 'L' || byte == 'R' || byte == 'S' || byte == 's' || byte == 'T';
}

// A format line longer than this is taken for text that happens to hold a byte 11.
constexpr size_t kMaxFormatLine = 256;

// line: the bytes after a byte 11, up to its byte 10. It parses when, without a final byte 13,
// it is empty or every comma-separated item begins (after spaces) with a key letter and holds
// only printable ASCII: "J C", "I5,R60,J,Spacing 1.5li", "T24 36 48".
bool FormatLineParses(std::span<const uint8_t> line) {
  if (!line.empty() && line.back() == 13) line = line.first(line.size() - 1);
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size() || !IsFormatKey(line[i])) return false;
    while (i < line.size() && line[i] != ',') {
      if (line[i] < 32 || line[i] > 126) return false;
      ++i;
    }
    if (i < line.size()) ++i;  // the comma
  }
  return true;
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Identification Identify(std::span<const uint8_t> prefix, bool complete) {
  if (prefix.size() > kIdentifyPrefixBytes) {
    prefix = prefix.first(kIdentifyPrefixBytes);
    complete = false;
  }
  if (prefix.empty()) return {complete, complete ? "an empty document" : "no bytes could be looked at"};
  if (const char* other = SignatureOf(prefix)) return {false, other};
  if (prefix.size() >= 2 && prefix[0] == 0xFF && prefix[1] == 0xFE)
    return {false, "UTF-16LE text (byte-order mark FF FE)"};
  if (prefix.size() >= 2 && prefix[0] == 0xFE && prefix[1] == 0xFF)
    return {false, "UTF-16BE text (byte-order mark FE FF)"};

  // NUL padding and DOS's end-of-file marks at the very end are not the document's content.
  size_t end = prefix.size();
  if (complete)
    while (end > 0 && (prefix[end - 1] == 0 || prefix[end - 1] == 26)) --end;
  std::span<const uint8_t> content = prefix.first(end);
  const std::string within = complete ? "" : " in the first " + std::to_string(prefix.size()) + " bytes";

  size_t nulAt[2] = {0, 0};  // NULs at even and at odd offsets
  size_t meaningless = 0, attributes = 0, crs = 0, lfs = 0, crLfs = 0, formatLines = 0;
  size_t formatStarts = 0, damagedFormatLines = 0;  // bytes 11; lines that parse up to a CR or an LF
  for (size_t i = 0; i < content.size(); ++i) {
    uint8_t byte = content[i];
    if (byte >= 32) continue;
    if (byte == 0) {
      ++nulAt[i % 2];
    } else if (byte == 13) {
      ++crs;
    } else if (byte == 10) {
      ++lfs;
      if (i > 0 && content[i - 1] == 13) ++crLfs;
    } else if (byte == 11) {
      ++formatStarts;
      const uint8_t* lineStart = content.data() + i + 1;
      const uint8_t* limit = content.data() + std::min(content.size(), i + 1 + kMaxFormatLine);
      const uint8_t* lineEnd = std::find(lineStart, limit, uint8_t{10});
      if (lineEnd != limit && FormatLineParses(std::span<const uint8_t>(lineStart, lineEnd))) ++formatLines;
      const uint8_t* leftEnd = std::find_if(lineStart, limit, [](uint8_t b) { return b == 10 || b == 13; });
      if (leftEnd != limit && FormatLineParses(std::span<const uint8_t>(lineStart, leftEnd))) ++damagedFormatLines;
    } else if (IsAttributeByte(byte)) {
      ++attributes;
    } else if (IsMeaninglessControl(byte)) {
      ++meaningless;
    }
  }

  const size_t nuls = nulAt[0] + nulAt[1];
  if (nuls > 0) {
    // UTF-16 text of Latin letters: nearly every byte of one parity NUL, nearly none of the other.
    const size_t pairs = content.size() / 2;
    for (int odd = 0; odd < 2; ++odd) {
      if (pairs >= 2 && nulAt[odd] * 10 >= pairs * 8 && nulAt[1 - odd] * 20 <= pairs)
        return {false, odd ? "UTF-16LE text without a byte-order mark (every second byte is NUL)"
                           : "UTF-16BE text without a byte-order mark (every second byte is NUL)"};
    }
    return {false, "binary data: " + Counted(nuls, "NUL byte", "NUL bytes") + within};
  }
  if (meaningless > 1 && meaningless * 100 > content.size())
    return {false, "binary data: " + Counted(meaningless, "control byte", "control bytes") +
                       " without a meaning in a Sprint document" + within};
  if (crLfs == 0 && crs + lfs > 0 && (formatStarts > 0 || attributes > 0)) {
    const LineEnds turned = crs == 0   ? LineEnds::kTurnedIntoLf
                            : lfs == 0 ? LineEnds::kTurnedIntoCr
                                       : LineEnds::kTurnedIntoLfOrCr;
    std::string evidence;
    if (damagedFormatLines > 0)
      evidence = Counted(damagedFormatLines, "format line", "format lines");
    else if (formatStarts > 0)
      evidence = Counted(formatStarts, "byte 11", "bytes 11");
    if (attributes > 0)
      evidence += (evidence.empty() ? "" : ", ") + Counted(attributes, "attribute byte", "attribute bytes");
    return {true, evidence + within, turned};
  }
  if (crs == 0 && lfs >= 2 && formatLines == 0)
    return {false, "Unix text: LF line ends only, so its lines would run together"};

  std::string lineEnds = crs > 0 ? (lfs > 0 ? "CR LF line ends" : "CR line ends")
                                 : (lfs > 0 ? "LF line ends" : "no line end");
  if (formatLines == 0 && attributes == 0)
    return {true, "plain text, " + lineEnds + " (no format line or attribute byte)" + within};
  std::string reason;
  if (formatLines > 0) reason = Counted(formatLines, "format line", "format lines") + ", ";
  if (attributes > 0) reason += Counted(attributes, "attribute byte", "attribute bytes") + ", ";
  return {true, reason + lineEnds + within};
}

std::string VerdictText(const Identification& id) {
  if (!id.sprint) return "not a Sprint document";
  switch (id.lineEnds) {
    case LineEnds::kAsTheyStand: break;
    case LineEnds::kTurnedIntoLf: return "Sprint document, its CR LF line ends turned into LF";
    case LineEnds::kTurnedIntoCr: return "Sprint document, its CR LF line ends turned into CR";
    case LineEnds::kTurnedIntoLfOrCr: return "Sprint document, its CR LF line ends turned into LF or CR";
  }
  return "Sprint document";
}

Identification IdentifyFile(std::FILE* file, const std::string& name) {
  // One byte more than is looked at, to know whether the prefix is the whole file.
  std::vector<uint8_t> prefix(kIdentifyPrefixBytes + 1);
  errno = 0;
  size_t got = std::fread(prefix.data(), 1, prefix.size(), file);
  if (got < prefix.size() && std::ferror(file)) {
    int error = errno;
    throw sprintlayout::Failure("cannot read " + name + ": " + sprintlayout::ErrorText(error, "read error"));
  }
  errno = 0;
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    int error = errno;
    throw sprintlayout::Failure("cannot read " + name + ": " + sprintlayout::ErrorText(error, "cannot seek back"));
  }
  return Identify(std::span<const uint8_t>(prefix.data(), got), got <= kIdentifyPrefixBytes);
}

}  // namespace sprinthosting
