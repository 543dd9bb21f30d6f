// zip_writer.h -- a ZIP package written front to back as its entries come, for the forms that
// are packages (ODT, DOCX): no seeking back, so it goes to a pipe as well as to a file.
//
// Internal to the host side. An entry whose content is not known in advance is written after a
// local header without sizes, and its CRC-32 and sizes follow it in a data descriptor (general
// purpose bit 3); the central directory at the end has them all. Entries are deflated with zlib
// where the build has it (SPRINTFILTER_HAVE_ZLIB: Linux and Windows), and stored elsewhere (the
// browser build), so every build writes a package any reader opens. An entry whose content is at
// hand (ODF's mimetype, which must come first, stored, without an extra field) is stored with its
// sizes in its local header. Every entry is dated 1980-01-01 00:00, the earliest date ZIP has, so
// that a document always gives the same bytes. No ZIP64: an entry or a package of 4 GiB or more
// fails the output with EFBIG.
#ifndef SPRINTFILTER_RENDER_WORD_ZIP_WRITER_H
#define SPRINTFILTER_RENDER_WORD_ZIP_WRITER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/shared/output.h"

namespace sprintrender {

class ZipWriter {
 public:
  enum class Method : uint16_t { kStored = 0, kDeflated = 8 };
  // Deflated where the build has zlib, else stored.
  static const Method kBestMethod;

  explicit ZipWriter(Output& out);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // An entry whose whole content is at hand, stored with its sizes in its local header.
  void AddStored(std::string_view name, std::string_view content);
  // Begins an entry whose content is then written to the returned output until EndEntry. A
  // deflated entry in a build without zlib is stored.
  Output& BeginEntry(std::string_view name, Method method = kBestMethod);
  void EndEntry();
  // The central directory and its end record; the package is then whole.
  void Finish();
  // Fails the package for what its writer's caller could not make (errno).
  void Fail(int error) { out_.Fail(error); }

 private:
  struct Entry {
    std::string name;
    Method method;
    uint32_t crc, compressedSize, size, offset;
    bool descriptor;  // sizes in a data descriptor after the data
  };
  class EntryOutput;
  class Deflater;

  void Take(const char* data, size_t count);  // an entry's content, as its output hands it on
  void Emit(const char* data, size_t count);  // bytes of the package
  void Word16(uint32_t value);
  void Word32(uint64_t value);
  void LocalHeader(const Entry& entry);

  Output& out_;
  std::vector<Entry> entries_;
  uint64_t written_ = 0;  // bytes of the package so far
  bool open_ = false;     // an entry is being written
  uint32_t crc_ = 0;
  uint64_t size_ = 0, compressedSize_ = 0;
  std::unique_ptr<EntryOutput> entry_;
  std::unique_ptr<Deflater> deflater_;
};

// The CRC-32 of ZIP (and of zlib, gzip, PNG), carried on over pieces: start with crc 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t count);

}  // namespace sprintrender

#endif
