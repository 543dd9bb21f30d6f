// output_file.h -- an output file that loses nothing of the user's: written whole or not at all,
// never one of its inputs, never through a link planted where a derived name points, with the
// mode of the file it replaces, and no temporary left behind by an interrupted run.
//
// Every output is written to a temporary file in its directory and put in place only when
// everything was written. Where the system makes them (Linux's O_TMPFILE) the temporary is
// unnamed: linked in under the output's name at the end where nothing stands there, else given a
// short hidden name (".sprintcat-XXXXXX", the same length whatever the output's) only for the
// moment between that link and the rename over the file it replaces, so that no signal, crash,
// full disk or file-size limit leaves anything behind. Elsewhere (other systems, a file system that
// makes no unnamed file) the temporary is named so from the start and renamed at the end. The
// guarantees, all kept here, either way:
//
// - An output is never its document: the same file, by device and number, whichever name, hard
//   link or symbolic link reaches it, is refused before anything is written.
// - A name the user gave (-o OUT) is the user's choice: a device or a pipe named there (/dev/null,
//   a FIFO) is written straight to; a name of one of the process's descriptors (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N, or a link that leads to one) is written through that descriptor,
//   where it stands and as it was opened (appending, say), never replacing the file behind it; and
//   any other symbolic link there is followed, so that the file it points to is replaced and the
//   link stays.
// - A name sprintcat derived (-O DIR, the Python package's batch) is only ever a regular file:
//   a symbolic link, a device, a FIFO or a socket found at that name is refused, never written
//   through. Such outputs are made in an OutputFolder: every folder under DIR is opened from its
//   parent with no link followed, and the output made and renamed relative to that descriptor,
//   so a folder replaced by a link at any moment is refused or never reached through it.
// - A file the user could not open for writing is not replaced. A file replaced keeps its
//   permission bits, setuid and setgid cleared (a converted document is no program), and its
//   owner and group where the system lets us; a new file gets the mode the umask gives.
// - Every named temporary is known to the process while it exists: RemoveTemporariesOnSignals
//   makes an interrupting signal remove them all before the process ends by that signal; an
//   unnamed one goes with its process however that ends.
#ifndef SPRINTFILTER_HOSTING_OUTPUT_FILE_H
#define SPRINTFILTER_HOSTING_OUTPUT_FILE_H

#include <cstdio>
#include <string>
#include <utility>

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

// A folder that outputs of derived names are made in, held open. On Windows, its path alone, and
// each folder under it looked at once by name.
class OutputFolder {
 public:
  // DIR, as the user gave it (a link there is the user's choice, and followed), opened once.
  // Throws FileFailure, with the system's error number, when it cannot be opened.
  explicit OutputFolder(const std::string& dir);
  ~OutputFolder();
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&&) = delete;
  OutputFolder(const OutputFolder&) = delete;

  // The folder at relative ("a/b"; "" for this one) under this one, each folder made where
  // missing and opened from its parent with no link followed. A folder there that is a link is
  // refused, since what it links to is not under DIR. Throws FileFailure naming the folder.
  OutputFolder Under(const std::string& relative) const;

  const std::string& path() const { return path_; }
  int descriptor() const { return descriptor_; }

 private:
  OutputFolder(std::string path, std::string root, int descriptor)
      : path_(std::move(path)), root_(std::move(root)), descriptor_(descriptor) {}

  std::string path_;     // as messages name it: DIR, then DIR/a, ...
  std::string root_;     // DIR, for the refusal of a link
  int descriptor_ = -1;  // open on the folder (POSIX); -1 on Windows
};

class OutputFile {
 public:
  // Makes the temporary file beside path, or opens the device, pipe or descriptor a given name
  // holds. Throws Failure naming path when it cannot, or when path is the source itself or, for a
  // derived name, not a regular file.
  OutputFile(const std::string& path, OutputName how, const OutputSource& source);
  // A derived name: the file name in folder, shown in messages as path.
  OutputFile(const OutputFolder& folder, const std::string& name, const std::string& path, const OutputSource& source);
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
  void Refuse(const std::string& why) const;
  void Open(OutputName how, const OutputSource& source);
  void OpenDescriptor(int descriptor, const OutputSource& source);
  void MakeTemporary();
  void RemoveTemporary();
  bool MakeUnnamed();
  void LinkUnnamed();
  void KeepMode(int fd) const;

  std::string path_;         // as given, for messages
  std::string target_;       // the file the output goes to: path_, or the file a given link points to
  int folder_ = -1;          // POSIX: the directory target_ is in, open
  bool ownsFolder_ = false;  // folder_ was opened for this output, and is closed with it
  std::string name_;         // POSIX: target_'s name in folder_
  std::string temporary_;    // a named temporary's name (in folder_ on POSIX); empty when none
  std::FILE* file_ = nullptr;
  bool straight_ = false;  // written straight to a device, a pipe or a descriptor
  bool replaces_ = false;  // a regular file stands at target_: keep its mode and owner
  unsigned mode_ = 0;
  long owner_ = -1, group_ = -1;
  bool committed_ = false;
  bool unnamed_ = false;  // file_ is an unnamed temporary, linked in as target_ by Commit
};

// sprintcat only: from now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, and closing the console, on
// Windows) remove every named temporary that an OutputFile holds (where no unnamed one could be
// made, and for the moment of a rename), then end the process as the signal would have. Call it
// before any other thread starts.
void RemoveTemporariesOnSignals();

}  // namespace sprinthosting

#endif
