#pragma once
// Outputs are written whole or not at all: into a new temporary file in
// the output's own directory, renamed over the output only when complete.
// An output that is a device or a pipe (/dev/stdout, /dev/null) is written
// straight into; one that is a symbolic link is written where it points.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace streetmap {

// Inputs larger than this are refused ("File too large"), so that an
// endless input such as /dev/zero ends the run.
inline constexpr long long kInputSizeLimit = 64LL * 1024 * 1024;

// Writes the bytes to `path` whole or not at all; an old file of that name
// is kept on failure. False with the reason ("town.str: No space left on
// device") in `error`.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// Several outputs of one run: every one is written to its temporary file
// before any is renamed, so a failure leaves all the old files in place.
bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string_view>>& outputs,
                     std::string& error);

// Reads a whole input file. False with "name: reason" in `error`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// True when the output names one of the inputs under any spelling (the same
// device and inode, through links too). `error` then says which.
bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string& error);

// For writers that must be given a path (a GIS library): a temporary
// directory beside the output, holding a file of the output's own name;
// Commit renames everything written there (a shapefile's sibling files
// too) into the output's directory; the destructor removes it when not
// committed.
class PendingOutput {
 public:
  explicit PendingOutput(std::string outputPath);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // The temporary path to write to, with the output's name and extension.
  // Empty, with `error` set, when none can be made.
  std::string TemporaryPath(std::string& error);
  bool Commit(std::string& error);

 private:
  std::string output_;
  std::string target_;     // the output, or the file its link points to
  std::string directory_;  // the temporary directory, once made
  bool committed_ = false;
};

}  // namespace streetmap
