// zip_sample.cpp -- a package from the ZIP writer for check_zip.py to open: an entry stored with
// its sizes up front, an empty entry, entries written in many pieces (more than the writer's
// buffer), stored and deflated, and the CRC-32 of the check string. Built twice: with zlib, and
// without, as the browser build is.
//   zip_sample > package.zip      (the CRC-32 of "123456789" on standard error)
#include <cstdio>
#include <string>

#include "render/word/zip_writer.h"

namespace {

class StdoutOutput final : public sprintrender::Output {
 protected:
  void Send(const char* data, size_t count) override {
    if (std::fwrite(data, 1, count, stdout) != count) Fail(0);
  }
};

// Lines "line N\n" for N from 0 to count - 1, written line by line.
void Lines(sprintrender::Output& out, int count) {
  for (int n = 0; n < count; ++n) {
    out.Write("line ");
    out.Number(n);
    out.Put('\n');
  }
}

}  // namespace

int main() {
  using sprintrender::ZipWriter;
  StdoutOutput out;
  {
    sprintrender::ZipWriter zip(out);
    zip.AddStored("first.txt", "stored with its sizes\n");
    zip.BeginEntry("empty.txt");
    zip.EndEntry();
    Lines(zip.BeginEntry("dir/best.txt"), 50000);
    zip.EndEntry();
    Lines(zip.BeginEntry("dir/stored.txt", sprintrender::ZipWriter::Method::kStored), 50000);
    zip.EndEntry();
    zip.Finish();
  }
  out.Flush();
  std::fprintf(stderr, "%08x\n", sprintrender::Crc32(0, "123456789", 9));
  return out.failed() || std::fflush(stdout) != 0 ? 1 : 0;
}
