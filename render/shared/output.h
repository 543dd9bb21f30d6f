// output.h -- where a rendering goes: one large buffer in front of a file or a string, every
// write checked.
//
// Internal to the host side. A failed write is latched, not thrown: the routines run inside the
// filter's call, so the driver looks at failed() between calls and stops the document there.
#ifndef SPRINTFILTER_RENDER_SHARED_OUTPUT_H
#define SPRINTFILTER_RENDER_SHARED_OUTPUT_H

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sprintrender {

class Output {
 public:
  virtual ~Output() = default;

  void Write(std::string_view bytes) {
    if (bytes.size() > kCapacity - used_) {
      Flush();
      if (bytes.size() > kCapacity) return Send(bytes.data(), bytes.size());
    }
    bytes.copy(buffer_.data() + used_, bytes.size());
    used_ += bytes.size();
  }
  void Put(char c) {
    if (used_ == kCapacity) Flush();
    buffer_[used_++] = c;
  }
  // A short string fixed when the program is built (a tag), kept in a block of one size, so that
  // writing any of them is one copy of the whole block: the bytes past its length land in the
  // buffer's free room and are written over next. Worth it where tags chosen at run time are
  // written often, as HTML's attributes are.
  struct Literal {
    static constexpr size_t kRoom = 24;
    template <size_t kSize>
    consteval Literal(const char (&text)[kSize]) : length(kSize - 1) {  // not explicit: written as the literal
      static_assert(kSize - 1 <= kRoom, "a literal longer than its room");
      for (size_t i = 0; i < length; ++i) room[i] = text[i];
    }
    char room[kRoom] = {};
    size_t length;
  };
  void WriteLiteral(const Literal& literal) {
    char* const at = Reserve(Literal::kRoom);
    std::memcpy(at, literal.room, Literal::kRoom);
    Commit(literal.length);
  }
  template <typename Integer>
  void Number(Integer value) {
    char* at = Reserve(kNumberRoom);
    Commit(static_cast<size_t>(std::to_chars(at, at + kNumberRoom, value).ptr - at));
  }

  // Room for `count` bytes (at most kReserveMax) at the end of the buffer, to be written in place
  // and then taken with Commit: the hot paths format straight into the buffer.
  static constexpr size_t kReserveMax = 64 * 1024;
  char* Reserve(size_t count) {
    if (count > kCapacity - used_) Flush();
    return buffer_.data() + used_;
  }
  void Commit(size_t count) { used_ += count; }

  // Hands the buffer on; a failure is kept in failed() and error().
  void Flush() {
    if (used_ != 0) Send(buffer_.data(), used_);
    used_ = 0;
  }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // errno of the first failed write, or -1 if none was given
  // Latches a failure found above the sink (a package's entry too large for it, say); the
  // first failure is the one kept.
  void Fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : -1;
  }

 protected:
  Output() : buffer_(kCapacity) {}
  // Writes out count bytes, or sets the error.
  virtual void Send(const char* data, size_t count) = 0;

 private:
  static constexpr size_t kCapacity = kReserveMax;
  static constexpr size_t kNumberRoom = 24;  // any 64-bit number in decimal
  std::vector<char> buffer_;
  size_t used_ = 0;
  int error_ = 0;
};

// Output to an open stdio file; Finish flushes the file too, so that a full disk is seen.
class FileOutput final : public Output {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  ~FileOutput() override { Flush(); }
  bool Finish();  // false when a write or the flush failed

 protected:
  void Send(const char* data, size_t count) override;

 private:
  std::FILE* file_;
};

// Output collected in memory, for the tests and the Python package.
class StringOutput final : public Output {
 public:
  ~StringOutput() override { Flush(); }
  std::string Take() {
    Flush();
    std::string taken;
    taken.swap(text_);
    return taken;
  }

 protected:
  void Send(const char* data, size_t count) override { text_.append(data, count); }

 private:
  std::string text_;
};

}  // namespace sprintrender

#endif
