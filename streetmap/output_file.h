#pragma once
// Outputs are written whole or not at all: into a new temporary file in
// the output's own directory, renamed over the output only when complete.

#include <string>
#include <string_view>
#include <vector>

namespace streetmap {

// Writes the bytes to `path` whole or not at all; an old file of that name
// is kept on failure. False with the reason ("town.str: No space left on
// device") in `error`.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// Reads a whole input file. False with "name: reason" in `error`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// True when the output names one of the inputs under any spelling (the same
// device and inode, through links too). `error` then says which.
bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string& error);

// For writers that must be given a path (a GIS library): a temporary file
// or directory beside the output, renamed over it by Commit, removed by the
// destructor when not committed.
class PendingOutput {
 public:
  explicit PendingOutput(std::string outputPath);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // The temporary path to write to, with the output's extension kept.
  // Empty, with `error` set, when none can be made.
  std::string TemporaryPath(std::string& error);
  bool Commit(std::string& error);

 private:
  std::string output_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace streetmap
