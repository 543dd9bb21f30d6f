// identify.h -- is it a Sprint document? A verdict and its reason, from the first bytes of a file.
//
// Internal to the host side (sprintcat, the Python package). A Sprint document has no signature:
// it is 8-bit text in which some bytes below 32 are control codes. So the verdict is drawn from
// the content, looking at no more than kIdentifyPrefixBytes from the start (constant memory,
// whatever the file's size). The rules, in the order they are tried; the first that applies
// decides:
//
//   1. An empty file is a Sprint document (an empty one: the filter reads it as such).
//   2. A well-known signature of another format at the start (ELF, Windows PE, PDF, PostScript,
//      PNG, JPEG, GIF, ZIP, OLE2, gzip, bzip2, xz, zstd, 7-Zip, RTF, XML) means it is not.
//   3. A UTF-16 byte-order mark (FF FE or FE FF) means UTF-16 text, not a Sprint document.
//   4. NUL bytes mean it is not: text has none. Every second byte NUL is named as UTF-16 text
//      without a byte-order mark; other NULs as binary data. NULs that run to the end of the
//      file are padding and are let through.
//   5. Control bytes that mean nothing to a Sprint document (those the reader ignores: 1, 3, 4,
//      7, 8, 16, 18, 20, 22, 25, 26, 27 and 29; a run of byte 26 at the very end is DOS's
//      end-of-file mark and is not counted) in more than 1 of every 100 bytes, and more than
//      one of them, mean binary data.
//   6. Line ends without one CR LF among them, LF alone or CR alone, in text that holds what
//      marks a Sprint document (a byte 11, which begins a format line, or an attribute byte),
//      are a Sprint document's whose CR LF a transfer turned into LF or CR (a copy through a
//      Unix mail, FTP in text mode, an old Mac): it is read with CR LF given back
//      (line_end_stream.h). Its format lines are counted up to the line end they were left.
//   7. Text with byte 10 line ends only (at least two lines, no byte 13) and nothing else that
//      marks a Sprint document is not one: a Sprint paragraph ends at byte 13 and byte 10 is
//      ignored, so its lines would run together.
//   8. Anything else is a Sprint document. Plain text with byte 13 (or 13 10) line ends is one,
//      even without a format line or an attribute byte: the filter reads it as it stands. The
//      reason counts the evidence: format lines that parse (byte 11, then comma-separated keys
//      I, J, L, R, Spacing and T, then byte 10), attribute bytes, and the line ends.
#ifndef SPRINTFILTER_HOSTING_IDENTIFY_H
#define SPRINTFILTER_HOSTING_IDENTIFY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace sprinthosting {

// The most of a file the verdict looks at.
constexpr size_t kIdentifyPrefixBytes = 64 * 1024;

// How a Sprint document's line ends came: as the filter reads them, or with every CR LF turned
// into LF, into CR, or into either (rule 6).
enum class LineEnds { kAsTheyStand, kTurnedIntoLf, kTurnedIntoCr, kTurnedIntoLfOrCr };

struct Identification {
  bool sprint = false;
  std::string reason;  // one line: "a PDF document", "3 format lines, CR LF line ends", ...
  LineEnds lineEnds = LineEnds::kAsTheyStand;
};

// The verdict in words, as --identify shows it before the reason: "Sprint document", "not a
// Sprint document", "Sprint document, its CR LF line ends turned into LF".
std::string VerdictText(const Identification& id);

// The verdict on a document whose first bytes are prefix (only kIdentifyPrefixBytes of it are
// looked at); complete says that prefix is the whole file.
Identification Identify(std::span<const uint8_t> prefix, bool complete);

// Reads at most kIdentifyPrefixBytes from the start of file, judges them, and leaves the file at
// its start again. Throws Failure naming name when the file cannot be read or rewound.
Identification IdentifyFile(std::FILE* file, const std::string& name);

}  // namespace sprinthosting

#endif
