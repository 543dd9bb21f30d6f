// scripted_stream.h -- a host stream over bytes in memory that can misbehave on cue.
#ifndef SPRINTFILTER_TESTS_SUPPORT_SCRIPTED_STREAM_H
#define SPRINTFILTER_TESTS_SUPPORT_SCRIPTED_STREAM_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sprintfilter.h"

namespace sprinttest {

struct StreamScript {
  uint32_t maxRead = UINT32_MAX;     // a Read returns at most this many bytes (short reads)
  uint32_t startAt = 0;              // position of the stream when it is bound
  int64_t failReadsFrom = -1;        // Read fails once the position reaches this offset
  bool readFailsAfterCount = false;  // ...and writes a count of 5 before failing
  uint32_t overReport = 0;           // Read claims this many bytes more than it wrote...
  uint32_t overReportFrom = 0;       // ...once the position reaches this offset
  bool failSeek = false;
  bool failTell = false;
};

struct ScriptedStream {
  HostStream ops;  // first, as hosts must
  std::vector<uint8_t> data;
  StreamScript script;
  uint32_t position = 0;
  int reads = 0, seeks = 0, tells = 0;  // calls the filter made
  uint64_t bytesRead = 0;               // what the Reads delivered
  // When set, told of every Read, Seek and Tell as it is made: "Read 2048 -> 12", "Seek 0 40",
  // "Tell -> 40".
  std::function<void(const std::string&)> journal;

  explicit ScriptedStream(std::vector<uint8_t> bytes, StreamScript s = {});
  void ResetCounts() {
    reads = seeks = tells = 0;
    bytesRead = 0;
  }
};

}  // namespace sprinttest

#endif
