// line_end_stream.cpp -- giving CR LF back: the restored bytes from a place, seeks by reading on
// from the nearest place known before the target, and the choice of stream for a verdict.
#include "hosting/line_end_stream.h"

#include <cerrno>
#include <cstring>

#include "hosting/stream_ops.h"

namespace sprinthosting {

namespace {

using namespace stream_ops;

constexpr uint8_t kCr = 13, kLf = 10;
constexpr uint64_t kNoLimit = UINT64_MAX;

// Makes the damaged byte at offset d readable in the block. False when the damaged stream failed;
// when the data ends at d, the block ends there (blockEndsData).
bool Fetch(LineEndStream* s, uint64_t d) {
  if (d >= s->blockStart && d - s->blockStart < s->blockLength) return true;
  if (d == s->blockStart + s->blockLength && s->blockEndsData) return true;
  HostStream* from = s->damaged;
  if (s->damagedPosition != d) {
    if (d > UINT32_MAX || from->Seek(from, kFromStart, static_cast<uint32_t>(d)) != kOk) return false;
    s->damagedPosition = d;
  }
  uint32_t got = 0;
  if (from->Read(from, s->block.data(), LineEndStream::kBlockBytes, &got) != kOk || got > LineEndStream::kBlockBytes)
    return false;
  s->damagedPosition += got;
  s->blockStart = d;
  s->blockLength = got;
  s->blockEndsData = got == 0;
  return true;
}

// Gives up to limit restored bytes from s->at on, into out (nowhere when out is null), and moves
// s->at past them. Fewer only where the document ends. -1 when the damaged stream failed (s->at
// then stands after what was given).
int64_t Produce(LineEndStream* s, uint8_t* out, uint64_t limit) {
  RestoredPlace& at = s->at;
  uint64_t given = 0;
  while (given < limit) {
    if (!Fetch(s, at.damaged)) return -1;
    const bool ended = at.damaged == s->blockStart + s->blockLength;
    const uint8_t* byte = s->block.data() + (at.damaged - s->blockStart);
    if (!at.insertGiven) {
      // What a CR alone lost after it, and an LF alone before it.
      const uint8_t insert = at.afterCr ? (ended || *byte != kLf ? kLf : 0) : (!ended && *byte == kLf ? kCr : 0);
      at.insertGiven = true;
      if (insert != 0) {
        if (out != nullptr) out[given] = insert;
        ++given, ++at.restored;
        continue;
      }
    }
    if (ended) break;
    if (*byte == kCr || *byte == kLf) {
      if (out != nullptr) out[given] = *byte;
      ++given, ++at.restored;
      at.afterCr = *byte == kCr;
      ++at.damaged;
      at.insertGiven = false;
      continue;
    }
    // A run without line ends goes as it is, up to the block's end, the limit or a line end.
    const uint64_t inBlock = s->blockStart + s->blockLength - at.damaged;
    const uint64_t most = inBlock < limit - given ? inBlock : limit - given;
    uint64_t run = 1;
    while (run < most && byte[run] != kCr && byte[run] != kLf) ++run;
    if (out != nullptr) std::memcpy(out + given, byte, static_cast<size_t>(run));  // run is within the block
    given += run, at.restored += run, at.damaged += run;
    at.afterCr = false;
    at.insertGiven = false;
  }
  return static_cast<int64_t>(given);
}

void Remember(std::array<RestoredPlace, LineEndStream::kRememberedPlaces>& places, size_t& next,
              const RestoredPlace& place) {
  places[next] = place;
  next = (next + 1) % places.size();
}

// s->at moved to the restored offset target, or to the end when the document ends before it.
// False when the damaged stream failed.
bool MoveTo(LineEndStream* s, uint64_t target) {
  // The nearest known place at or before target; the start is always one.
  RestoredPlace best{};
  auto consider = [&](const RestoredPlace& p) {
    if (p.restored <= target && p.restored >= best.restored) best = p;
  };
  consider(s->at);
  for (const RestoredPlace& p : s->readPlaces) consider(p);
  for (const RestoredPlace& p : s->seekPlaces) consider(p);
  s->at = best;
  if (Produce(s, nullptr, target - best.restored) < 0) return false;
  Remember(s->seekPlaces, s->nextSeek, s->at);
  return true;
}

int32_t Fail(LineEndStream* s, int error) {
  if (s->error == 0) s->error = error;
  return kFailed;
}

int32_t SF_CDECL Read(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
  LineEndStream* s = Self<LineEndStream>(stream);
  *got = 0;
  if (s->position != s->at.restored) return kOk;  // past the end
  Remember(s->readPlaces, s->nextRead, s->at);
  const int64_t given = Produce(s, static_cast<uint8_t*>(buffer), count);
  s->position = s->at.restored;
  if (given < 0) return kFailed;  // the damaged stream keeps its failure
  *got = static_cast<uint32_t>(given);
  return kOk;
}

// The offset counts from the start, or back and forth from the end as a signed 32-bit step, as
// the other host streams' do.
int32_t SF_CDECL Seek(HostStream* stream, int32_t origin, uint32_t offset) {
  LineEndStream* s = Self<LineEndStream>(stream);
  int64_t target;
  if (origin == kFromStart) {
    target = int64_t{offset};
  } else if (origin == kFromEnd) {
    if (!s->sizeKnown) {  // read on to the end once: the size is known from then on
      if (!MoveTo(s, kNoLimit)) return kFailed;
      s->restoredSize = s->at.restored;
      s->sizeKnown = true;
    }
    target = static_cast<int64_t>(s->restoredSize) + int64_t{static_cast<int32_t>(offset)};
  } else {
    return kFailed;
  }
  if (target < 0) return Fail(s, EINVAL);
  const auto wanted = static_cast<uint64_t>(target);
  if (wanted != s->at.restored && !MoveTo(s, wanted)) return kFailed;
  s->position = wanted;
  return kOk;
}

int32_t SF_CDECL Tell(HostStream* stream, uint32_t* position) {
  LineEndStream* s = Self<LineEndStream>(stream);
  if (s->position > uint64_t{UINT32_MAX}) return Fail(s, EOVERFLOW);  // stream offsets are 32-bit
  *position = static_cast<uint32_t>(s->position);
  return kOk;
}

}  // namespace

LineEndStream::LineEndStream(HostStream* damagedStream)
    : ops{Unused, Read, Unused, Seek, Tell}, damaged(damagedStream), block(kBlockBytes) {}

ReadingStream::ReadingStream(HostStream* document, LineEnds lineEnds) : document_(document) {
  if (lineEnds != LineEnds::kAsTheyStand) restorer_ = std::make_unique<LineEndStream>(document);
}

std::string RestoredLineEndsNote(const std::string& documentName, LineEnds lineEnds) {
  const char* were = lineEnds == LineEnds::kTurnedIntoLf   ? "LF alone"
                     : lineEnds == LineEnds::kTurnedIntoCr ? "CR alone"
                                                           : "LF alone and CR alone";
  return documentName + ": its line ends were " + were + "; read with CR LF restored";
}

}  // namespace sprinthosting
