// zip_writer.cpp -- local headers, entry data (deflated through zlib, or stored), data
// descriptors, and the central directory, in the order a reader of the stream meets them.
#include "render/word/zip_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

#ifdef SPRINTFILTER_HAVE_ZLIB
#include <zlib.h>
#endif

namespace sprintrender {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersionStored = 10;    // 1.0: stored entries
constexpr uint16_t kVersionDeflated = 20;  // 2.0: deflate, data descriptors
constexpr uint16_t kFlagDescriptor = 1u << 3;
constexpr uint16_t kDosTime = 0;                           // 00:00:00
constexpr uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr uint64_t kMaxSize = 0xFFFFFFFFu;                 // without ZIP64
constexpr size_t kMaxEntries = 0xFFFF;

#ifndef SPRINTFILTER_HAVE_ZLIB
// The reflected polynomial 0xEDB88320, one table entry per byte value.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
#endif

}  // namespace

#ifdef SPRINTFILTER_HAVE_ZLIB
const ZipWriter::Method ZipWriter::kBestMethod = ZipWriter::Method::kDeflated;

uint32_t Crc32(uint32_t crc, const void* data, size_t count) {
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong c = crc;
  while (count > 0) {  // zlib takes counts of 32 bits
    auto piece = static_cast<uInt>(count < 0x40000000u ? count : 0x40000000u);
    c = crc32(c, bytes, piece);
    bytes += piece;
    count -= piece;
  }
  return static_cast<uint32_t>(c);
}

// Raw deflate (no zlib header) at zlib's fastest level: a package of text compresses well at any
// level, and the fastest keeps the form near the others' speed. One stream, reset for every entry.
class ZipWriter::Deflater {
 public:
  Deflater() { ok_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  bool ok() const { return ok_; }
  void Reset() { deflateReset(&stream_); }
  // Compresses data (all of it, or with finish the end of the stream too), handing each piece of
  // output to emit; false when zlib fails.
  template <typename Emit>
  bool Run(const char* data, size_t count, bool finish, Emit emit) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(count);
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      int result = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) return false;
      size_t produced = buffer_.size() - stream_.avail_out;
      if (produced != 0) emit(buffer_.data(), produced);
      if (finish ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) return true;
    }
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
  std::array<char, 64 * 1024> buffer_{};
};
#else
const ZipWriter::Method ZipWriter::kBestMethod = ZipWriter::Method::kStored;

uint32_t Crc32(uint32_t crc, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t c = ~crc;
  for (size_t i = 0; i < count; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
  return ~c;
}

class ZipWriter::Deflater {};
#endif

// The output an entry's content is written to; its buffer hands the content to the writer.
class ZipWriter::EntryOutput final : public Output {
 public:
  explicit EntryOutput(ZipWriter& writer) : writer_(writer) {}
  ~EntryOutput() override = default;  // EndEntry flushes; a writer given up on drops the rest

 protected:
  void Send(const char* data, size_t count) override { writer_.Take(data, count); }

 private:
  ZipWriter& writer_;
};

ZipWriter::ZipWriter(Output& out) : out_(out), entry_(std::make_unique<EntryOutput>(*this)) {}

ZipWriter::~ZipWriter() = default;

void ZipWriter::Emit(const char* data, size_t count) {
  written_ += count;
  out_.Write(std::string_view(data, count));
}

void ZipWriter::Word16(uint32_t value) {
  char bytes[2] = {static_cast<char>(value & 0xFFu), static_cast<char>((value >> 8) & 0xFFu)};
  Emit(bytes, sizeof bytes);
}

void ZipWriter::Word32(uint64_t value) {
  char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  Emit(bytes, sizeof bytes);
}

void ZipWriter::LocalHeader(const Entry& entry) {
  Word32(kLocalHeaderSignature);
  Word16(entry.method == Method::kDeflated || entry.descriptor ? kVersionDeflated : kVersionStored);
  Word16(entry.descriptor ? kFlagDescriptor : 0);
  Word16(static_cast<uint16_t>(entry.method));
  Word16(kDosTime);
  Word16(kDosDate);
  Word32(entry.crc);  // all three 0 when a data descriptor follows the data
  Word32(entry.compressedSize);
  Word32(entry.size);
  Word16(static_cast<uint32_t>(entry.name.size()));
  Word16(0);  // no extra field
  Emit(entry.name.data(), entry.name.size());
}

void ZipWriter::AddStored(std::string_view name, std::string_view content) {
  if (written_ > kMaxSize || content.size() > kMaxSize || entries_.size() >= kMaxEntries) return out_.Fail(EFBIG);
  auto size = static_cast<uint32_t>(content.size());
  Entry entry{std::string(name),
              Method::kStored,
              Crc32(0, content.data(), content.size()),
              size,
              size,
              static_cast<uint32_t>(written_),
              false};
  LocalHeader(entry);
  Emit(content.data(), content.size());
  entries_.push_back(std::move(entry));
}

Output& ZipWriter::BeginEntry(std::string_view name, Method method) {
#ifdef SPRINTFILTER_HAVE_ZLIB
  if (method == Method::kDeflated) {
    if (!deflater_) deflater_ = std::make_unique<Deflater>();
    if (!deflater_->ok()) out_.Fail(ENOMEM);  // zlib could not have its state
    deflater_->Reset();
  }
#else
  method = Method::kStored;
#endif
  if (written_ > kMaxSize || entries_.size() >= kMaxEntries) out_.Fail(EFBIG);
  entries_.push_back({std::string(name), method, 0, 0, 0, static_cast<uint32_t>(written_), true});
  LocalHeader(entries_.back());
  open_ = true;
  crc_ = 0;
  size_ = compressedSize_ = 0;
  return *entry_;
}

void ZipWriter::Take(const char* data, size_t count) {
  if (!open_ || out_.failed()) return;
  crc_ = Crc32(crc_, data, count);
  size_ += count;
#ifdef SPRINTFILTER_HAVE_ZLIB
  if (entries_.back().method == Method::kDeflated) {
    constexpr size_t kPiece = 1u << 20;  // zlib counts in 32 bits
    for (size_t at = 0; at < count && !out_.failed(); at += kPiece) {
      bool ok = deflater_->Run(data + at, count - at < kPiece ? count - at : kPiece, false,
                               [&](const char* bytes, size_t produced) {
                                 compressedSize_ += produced;
                                 Emit(bytes, produced);
                               });
      if (!ok) out_.Fail(EIO);
    }
    return;
  }
#endif
  compressedSize_ += count;
  Emit(data, count);
}

void ZipWriter::EndEntry() {
  entry_->Flush();
#ifdef SPRINTFILTER_HAVE_ZLIB
  if (entries_.back().method == Method::kDeflated && !out_.failed()) {
    bool ok = deflater_->Run(nullptr, 0, true, [&](const char* bytes, size_t produced) {
      compressedSize_ += produced;
      Emit(bytes, produced);
    });
    if (!ok) out_.Fail(EIO);
  }
#endif
  open_ = false;
  if (size_ > kMaxSize || compressedSize_ > kMaxSize) return out_.Fail(EFBIG);
  Entry& entry = entries_.back();
  entry.crc = crc_;
  entry.size = static_cast<uint32_t>(size_);
  entry.compressedSize = static_cast<uint32_t>(compressedSize_);
  Word32(kDescriptorSignature);
  Word32(entry.crc);
  Word32(entry.compressedSize);
  Word32(entry.size);
}

void ZipWriter::Finish() {
  uint64_t directoryStart = written_;
  for (const Entry& entry : entries_) {
    Word32(kCentralHeaderSignature);
    Word16(kVersionDeflated);  // made by: MS-DOS attributes, ZIP 2.0
    Word16(entry.method == Method::kDeflated || entry.descriptor ? kVersionDeflated : kVersionStored);
    Word16(entry.descriptor ? kFlagDescriptor : 0);
    Word16(static_cast<uint16_t>(entry.method));
    Word16(kDosTime);
    Word16(kDosDate);
    Word32(entry.crc);
    Word32(entry.compressedSize);
    Word32(entry.size);
    Word16(static_cast<uint32_t>(entry.name.size()));
    Word16(0);  // extra field
    Word16(0);  // comment
    Word16(0);  // disk number
    Word16(0);  // internal attributes
    Word32(0);  // external attributes
    Word32(entry.offset);
    Emit(entry.name.data(), entry.name.size());
  }
  uint64_t directorySize = written_ - directoryStart;
  if (directoryStart > kMaxSize) return out_.Fail(EFBIG);
  Word32(kEndSignature);
  Word16(0);  // this disk
  Word16(0);  // the disk the directory starts on
  Word16(static_cast<uint32_t>(entries_.size()));
  Word16(static_cast<uint32_t>(entries_.size()));
  Word32(directorySize);
  Word32(directoryStart);
  Word16(0);  // no comment
}

}  // namespace sprintrender
