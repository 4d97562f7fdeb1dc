#pragma once
// The one output layer of every subcommand and format.
// - A regular file is replaced whole, with its mode (and, for root, its
//   owner) kept, or left as it was. The new bytes go into a file with no
//   name in the output's directory (O_TMPFILE), which is given its name only
//   when complete, so that even SIGKILL leaves nothing behind.
// - The outputs of one run (a pair of text files, a Shapefile's set) are
//   all replaced or none: every one is written before any is renamed, the
//   renames run with SIGINT, SIGTERM, SIGHUP and SIGQUIT held back and under
//   a lock on the directory, so that two runs never mix their sets.
// - A device, a FIFO, a socket, a terminal, "-" (standard output) and the
//   names of open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N) are
//   written into, never replaced, and never hold a temporary file.
// - A symbolic link is followed as the kernel's protected-symlinks rule
//   says, whether or not the system turns it on: a link in a sticky,
//   world-writable directory is followed only when it belongs to the caller
//   or to the directory's owner. Its target is replaced; the link stays.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace streetmap {

// Inputs larger than this are refused ("File too large"), so that an
// endless input such as /dev/zero ends the run.
inline constexpr long long kInputSizeLimit = 64LL * 1024 * 1024;

// What an output is, once its links are followed.
enum class OutputPlace {
  newFile,      // nothing there yet
  regularFile,  // replaced whole
  stream,       // a device, a FIFO, a socket or an open descriptor: written into
};

struct OutputTarget {
  OutputPlace place = OutputPlace::newFile;
  bool terminal = false;
  long long size = 0;   // of a regular file
  int descriptor = -1;  // for "-" and the names of open descriptors
  std::string path;     // where the bytes go: the link's target for a link
};

// Where `path` leads. False with the reason ("out: Is a directory", a
// refused link) in `error`.
bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& error);

// What a subcommand will write, for the checks made before any work.
struct OutputFormat {
  std::string_view name;   // "a GeoPackage", "a PNG picture": for messages
  bool needsFile = false;  // cannot be streamed into a pipe or a device
  bool binary = false;     // not for a terminal
};

// Refuses, before anything is read or written, an output that cannot take
// the format: a directory, a refused link, a stream for a format that needs
// a file ("a GeoPackage needs a regular file; name one"), a terminal for
// binary bytes. False after setting `error`.
bool CheckOutputPlace(const std::string& path, const OutputFormat& format, std::string& error);

// Writes one run's outputs (path, bytes) as the layer promises. False with
// the reason ("town.str: No space left on device") in `error`; no regular
// file is then replaced. `staleNames` are removed, under the same lock,
// once the new files are in place: old members of a set that the new set
// does not have.
bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string_view>>& outputs, std::string& error,
                     const std::vector<std::string>& staleNames = {});
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// Reads a whole input file. False with "name: reason" in `error`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// The names of a Shapefile's set for a name with one of its extensions
// (roads.shp gives roads.shp, roads.shx, roads.dbf, roads.prj, roads.cpg and
// the index files); empty for any other name.
std::vector<std::string> ShapefileSetOf(const std::string& path);

// True when the output names one of the inputs under any spelling (the same
// device and inode, through links too), counting the other files of an
// input's Shapefile set. `error` then says which.
bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs, std::string& error);

}  // namespace streetmap
