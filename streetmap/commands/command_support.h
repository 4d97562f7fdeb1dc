#pragma once
// What the subcommands share: reading inputs, reading a map with its
// diagnostics, writing outputs whole, code pages, and the options that
// several subcommands take. Every message goes to standard error as
// "streetmap: file: reason".

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "streetmap/io/code_page.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/io/output_file.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

// "streetmap: message" and a line end on standard error.
void PrintError(std::string_view message);

// A usage error found after parsing (a bad option value): main reports it
// as the parser's own, with the usage error status, 2.
class InvalidUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws InvalidUsage with the message.
[[noreturn]] void UsageError(const std::string& message);

// Reads a whole input file; false after printing the reason.
bool ReadInput(const std::string& path, std::string& bytes);

// Reads the optional input: an empty path gives std::nullopt and true.
bool ReadOptionalInput(const std::string& path, std::optional<std::string>& bytes);

// Each diagnostic on standard error, one a line; with `warningsAreErrors`
// every warning is printed, and counted by the caller, as an error.
void PrintDiagnostics(const DiagnosticList& report, bool warningsAreErrors = false);

// Which diagnostics a DiagnosticPrinter writes.
enum class Shown { all, errorsOnly };

// Writes the diagnostics of a list made with its Sink to standard error as
// they come, gathered in pieces of up to 64 KiB, so that a map with
// thousands of warnings needs no list of them; Flush before other output.
class DiagnosticPrinter {
 public:
  explicit DiagnosticPrinter(bool warningsAreErrors = false, Shown shown = Shown::all)
      : warningsAreErrors_(warningsAreErrors), shown_(shown) {}
  ~DiagnosticPrinter() { Flush(); }
  DiagnosticPrinter(const DiagnosticPrinter&) = delete;
  DiagnosticPrinter& operator=(const DiagnosticPrinter&) = delete;

  DiagnosticList::Sink Sink();
  void Print(const Diagnostic& diagnostic);
  void Flush();

 private:
  bool warningsAreErrors_;
  Shown shown_;
  std::string text_;      // the buffer, of its full size from the first line on
  std::size_t used_ = 0;  // how much of it the lines fill
};

// How a subcommand reads its map.
struct MapReading {
  Shown shown = Shown::all;  // errorsOnly: the warnings are check's to tell
  bool strict = false;       // every warning printed and counted as an error
  LimitCut cut = LimitCut::refuse;
  // A street text whatever its first bytes (build), else a street file
  // when IsStreetFile.
  bool streetTextOnly = false;
  // Another input of the command, read after the map's files and before
  // the map, its diagnostics printed before the map's (draw's style
  // table); false when it could not be read, its reason printed.
  std::function<bool(DiagnosticList&)> readBefore;
  // How a street text's bytes stand to the map's code page.
  StreetTextEncoding encoding;
  // check's: the warnings of address ranges that make addresses unfindable.
  AddressChecks addressChecks = AddressChecks::skip;
};

// What came of a reading: whether every file could be read, and the
// diagnostics counted (a strict reading counts each warning as an error).
struct MapReadingCounts {
  bool read = false;
  int errors = 0;
  int warnings = 0;
};

// Reads a map with the map information file of a street text (an empty
// path: the defaults), prints its diagnostics as they come, as `how` says,
// and gives the map, or std::nullopt when a file cannot be read (the
// reason printed) or an error was found.
std::optional<StreetMap> LoadMap(const std::string& path, const std::string& mapInfoPath, const MapReading& how = {},
                                 MapReadingCounts* counts = nullptr);

// For a street file that the street file loader refused: its errors as
// check tells them (the reader with its diagnostics runs only then).
void ReportStreetFileRefusal(std::string_view bytes, const std::string& fileName);

// Writes each (path, bytes) as the output layer promises (output_file.h),
// after refusing any output that is one of the inputs or another output of
// the run; false after printing the reason.
bool WriteOutputs(const std::vector<std::pair<std::string, std::string_view>>& outputs,
                  const std::vector<std::string>& inputs, const std::vector<std::string>& staleNames = {});

// A street file, as build and import write it.
inline constexpr OutputFormat kStreetFileOutput = {"a street file", false, true};

// Before any work: refuses an output that cannot take the format (a stream
// for a format that needs a file, a terminal for binary bytes) or that is
// one of the inputs; false after printing the reason.
bool CheckOutput(const std::string& path, const OutputFormat& format, const std::vector<std::string>& inputs);

// Writes the bytes to standard output; false after printing the reason.
bool WriteStandardOutput(std::string_view bytes);

// The code page for names and titles; a name iconv does not know is a
// usage error.
std::unique_ptr<CodePage> OpenCodePage(const std::string& name);

// The code pages of build's and check's --encoding, open for the reading.
struct TextEncoding {
  std::unique_ptr<CodePage> from;
  std::unique_ptr<CodePage> to;
  StreetTextEncoding encoding;
};

// The street text's encoding `name`, converted to the code page of street
// files; a name iconv does not know, or one of an encoding that does not
// keep ASCII, is a usage error. Without the option (`given` false) or with
// that code page itself, the bytes are taken as they are (without the
// option: with the warning for a text of UTF-8).
TextEncoding OpenTextEncoding(const std::string& name, bool given);

// The check of an option that takes a whole number from `min` to `max`:
// decimal digits with an optional sign, nothing else (CLI11 alone would
// take 0x10 for 16 and 010 for 8). A value refused says why ("1e3: not a
// whole number", "0x10: not a decimal number", "100abc: not a number",
// "30000: out of range 16..20000"); one taken is handed on in plain
// decimal, so it goes in as the option's transform, not as a check.
CLI::Validator WholeNumberFrom(long long min, long long max);

// Options that several subcommands take, each with its help text.
CLI::Option* AddMapInfoInput(CLI::App& command, std::string& path);
CLI::Option* AddEncodingOption(CLI::App& command, std::string& name);
// The encoding of a street text, converted to the code page of street files.
CLI::Option* AddTextEncodingOption(CLI::App& command, std::string& name);

}  // namespace streetmap
