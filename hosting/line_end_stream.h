// line_end_stream.h -- a document whose CR LF line ends a transfer turned into LF alone or CR
// alone, read with them given back: a host stream over the document's own stream.
//
// Internal to the host side (sprintcat, the Python package, the viewer). The restored document is
// a function of the damaged bytes alone: a CR LF stays, and a CR alone or an LF alone becomes CR
// LF. So every restored offset stands for one place in the damaged bytes, reached by reading on
// from a place already known (the start, where the stream stands, or one of a few remembered:
// those the latest reads began at and the latest seeks went to, where the filter comes back to).
// Memory is the same whatever the document's size: one block of damaged bytes and those places.
#ifndef SPRINTFILTER_HOSTING_LINE_END_STREAM_H
#define SPRINTFILTER_HOSTING_LINE_END_STREAM_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosting/identify.h"
#include "sprintfilter.h"

namespace sprinthosting {

// A place in the restored document: its restored offset, the damaged byte it reads next, whether
// the byte given back there (an LF after a CR alone, a CR before an LF alone) has been given, and
// whether the damaged byte before it is a CR.
struct RestoredPlace {
  uint64_t restored = 0;
  uint64_t damaged = 0;
  bool insertGiven = false;
  bool afterCr = false;
};

// Read, Seek (from the start or the end) and Tell over the restored document, as the memory
// stream answers them: the position may stand past the end, where a Read gives 0 bytes.
struct LineEndStream {
  static constexpr uint32_t kBlockBytes = 16 * 1024;  // damaged bytes read at a time
  static constexpr size_t kRememberedPlaces = 8;      // of reads, and as many of seeks

  HostStream ops;  // first: the filter holds the stream by this record's address
  HostStream* damaged;
  int error = 0;          // errno of the first failed operation of its own (a Tell past 4 GiB), 0 if none
  RestoredPlace at;       // where the next byte comes from
  uint64_t position = 0;  // the stream's offset: at.restored, or past the end
  uint64_t restoredSize = 0;
  bool sizeKnown = false;
  std::vector<uint8_t> block;  // kBlockBytes of them (a vector, which keeps the record standard-layout)
  uint64_t blockStart = 0;     // damaged offset of block[0]
  uint32_t blockLength = 0;
  bool blockEndsData = false;             // the damaged document ends where the block does
  uint64_t damagedPosition = UINT64_MAX;  // where the damaged stream stands (not known: the first fetch seeks it)
  std::array<RestoredPlace, kRememberedPlaces> readPlaces{}, seekPlaces{};
  size_t nextRead = 0, nextSeek = 0;

  // Starts at the damaged stream's start; that stream must stay put while this one is read.
  explicit LineEndStream(HostStream* damagedStream);
  LineEndStream(const LineEndStream&) = delete;
  LineEndStream& operator=(const LineEndStream&) = delete;
};

// The stream the filter reads a document through: the document's own, or a LineEndStream over it
// when the verdict says its CR LF line ends were turned into something else.
class ReadingStream {
 public:
  ReadingStream(HostStream* document, LineEnds lineEnds);

  HostStream* stream() { return restorer_ ? &restorer_->ops : document_; }
  bool restoring() const { return restorer_ != nullptr; }
  // errno of the restoring stream's own failure, 0 when none (the document's stream keeps its own).
  int error() const { return restorer_ ? restorer_->error : 0; }

 private:
  HostStream* document_;
  std::unique_ptr<LineEndStream> restorer_;
};

// The line a host shows when it reads with CR LF restored: "'x.spr': its line ends were LF alone;
// read with CR LF restored".
std::string RestoredLineEndsNote(const std::string& documentName, LineEnds lineEnds);

}  // namespace sprinthosting

#endif
