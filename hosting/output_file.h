// output_file.h -- an output file that loses nothing of the user's: written whole or not at all,
// never one of its inputs, never through a link planted where a derived name points, with the
// mode of the file it replaces, and no temporary left behind by an interrupted run.
//
// Every output is written to a temporary file beside it and put in place only when everything
// was written: where no file stands at the name yet and the system makes them (Linux's O_TMPFILE),
// an unnamed temporary in the output's directory, linked in under the name at the end, which is one
// directory operation and nothing for any signal or crash to leave behind; else (a file to
// replace, a name given for the temporary, other systems) a hidden temporary named
// ".NAME.sprintcat-XXXXXX", renamed over it. The guarantees, all kept here, either way:
//
// - An output is never its document: the same file, by device and number, whichever name, hard
//   link or symbolic link reaches it, is refused before anything is written.
// - A name the user gave (-o OUT) is the user's choice: a device or a pipe named there (/dev/null,
//   a FIFO) is written straight to, and a symbolic link there is followed, so that the file it
//   points to is replaced and the link stays.
// - A name sprintcat derived (-O DIR, the Python package's batch) is only ever a regular file:
//   a symbolic link, a device, a FIFO or a socket found at that name is refused, never written
//   through, and the rename replaces the name itself, never what a link planted after the check
//   points to.
// - A file replaced keeps its permission bits (and its owner and group where the system lets us);
//   a new file gets the mode the umask gives.
// - Every named temporary is known to the process while it exists: RemoveTemporariesOnSignals
//   makes an interrupting signal remove them all before the process ends by that signal; an
//   unnamed one goes with its process however that ends.
//
// Any other way of writing an output (an unnamed temporary linked in at the end, say) keeps every
// one of these, here.
//
// A batch whose tasks can be lost with their process (the Python package on a cluster) names
// each task's temporary itself, so that whoever runs the batch can remove exactly that file.
#ifndef SPRINTFILTER_HOST_OUTPUT_FILE_H
#define SPRINTFILTER_HOST_OUTPUT_FILE_H

#include <cstdio>
#include <string>

#include "hosting/file_identity.h"

namespace sprinthosting {

// How the output's name came to be.
enum class OutputName {
  kGiven,    // named by the user (-o OUT)
  kDerived,  // made by the program from a document's name (-O DIR, a batch)
};

// The document the output is made from, so that the output is never that file.
struct OutputSource {
  FileIdentity identity;
  std::string name;  // as messages name it: 'report.spr', standard input
};

class OutputFile {
 public:
  // Makes the temporary file beside path, or opens the device or pipe a given name holds.
  // temporary, when not empty, is the temporary's exact name (a leftover of that name, from a
  // run that was lost, is replaced). Throws Failure naming path when it cannot, or when path is
  // the source itself or, for a derived name, not a regular file.
  OutputFile(const std::string& path, OutputName how, const OutputSource& source, const std::string& temporary = "");
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* file() const { return file_; }
  // Throws Failure, as the constructor does, when another document of the same output (sprintcat
  // -o OUT FILE...) is the file at path.
  void RefuseSource(const OutputSource& source) const;
  // Closes the file and renames it to path; throws Failure naming path when it cannot.
  void Commit();

 private:
  void MakeTemporary(const std::string& requested);
  bool MakeUnnamed();
  void LinkUnnamed();

  std::string path_;       // as given, for messages
  std::string target_;     // where the rename goes: path_, or the file a given link points to
  std::string temporary_;  // empty when written straight to a device or a pipe
  std::FILE* file_ = nullptr;
  bool replaces_ = false;  // a regular file stands at target_: keep its mode and owner
  unsigned mode_ = 0;
  long owner_ = -1, group_ = -1;
  bool committed_ = false;
  bool unnamed_ = false;   // file_ is an unnamed temporary, linked in as target_ by Commit
};

// sprintcat only: from now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, and closing the console, on
// Windows) remove every temporary that an OutputFile holds, then end the process as the signal
// would have. Call it before any other thread starts.
void RemoveTemporariesOnSignals();

}  // namespace sprinthosting

#endif
