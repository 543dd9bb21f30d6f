// batch_plan.h -- a batch's plan: which output each FILE gets in DIR, and which FILEs are refused,
// for sprintcat -O and the Python package's convert_paths alike.
//
// Internal to the host side (sprintcat, the Python package). Both ask here, so that both give a
// FILE the same output and refuse the same FILEs in the same words: a FILE whose output an earlier
// one takes, a FILE outside the folder whose tree is kept, and a FILE its own output would replace.
// Each output is then made in its folder under DIR through OutputFolder (hosting/output_file.h),
// which refuses a folder there that is a link.
#ifndef SPRINTFILTER_HOSTING_BATCH_PLAN_H
#define SPRINTFILTER_HOSTING_BATCH_PLAN_H

#include <string>
#include <vector>

namespace sprinthosting {

// Where a batch writes its outputs.
struct BatchLayout {
  std::string outputDir;     // DIR, as given
  std::string extension;     // the form's, its dot included
  bool keepFolders = false;  // each output in its FILE's folder under foldersFrom, kept under DIR
  std::string foldersFrom;   // keepFolders: the folder whose tree is kept; empty: the current directory
  std::string foldersOption = "'--keep-folders'";  // how a refusal names the asking to keep folders
};

// One FILE of a batch.
struct BatchJob {
  std::string input;    // the FILE, as given
  std::string output;   // where it goes; empty when it has no place under DIR
  std::string folder;   // output's folder under DIR ("a/b"; empty for DIR itself), for OutputFolder::Under
  std::string name;     // output's file name in that folder
  std::string refusal;  // why it is refused before any work; empty when it is to be converted
};

// Every input's job, in order: NAME + the extension in DIR (with keepFolders, in the FILE's folder
// under DIR), NAME being the FILE's name without its last extension. Refuses a FILE whose output an
// earlier one takes, and with keepFolders a FILE not under foldersFrom. Looks at no file: only at
// the current directory, where the folders are kept from it and a FILE's path is absolute, or
// where foldersFrom is given.
std::vector<BatchJob> PlanBatch(const std::vector<std::string>& inputs, const BatchLayout& layout);

// Why the job's FILE is refused when its output would replace it (the same file, whichever name
// reaches it); empty else. Where nothing stands at the output's name, as for most outputs of a
// batch, that one look is all.
std::string RefusalOfItself(const BatchJob& job);

// DIR, made where missing. Throws FileFailure, with the system's error number, when it cannot be.
void MakeOutputDirectory(const std::string& dir);

}  // namespace sprinthosting

#endif
