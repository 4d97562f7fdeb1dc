/*
 * Carries a subcommand from its input files to its output, with failures told on standard error
 * and usage errors thrown as InvalidUsage. LoadMap is the centre: it reads the files, hands their
 * bytes to a map reader and lets the diagnostics pass through a DiagnosticPrinter as they come,
 * while the list keeps the counts that decide the result. A helper that returns false has already
 * printed the reason, so its caller just stops. The rest opens code pages and builds the shared
 * options, which store their values by reference when the command line is parsed.
 */
#include "streetmap/commands/command_support.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_system.h"
#include "common/text_utils.h"
#include "streetmap/io/output_file.h"

namespace streetmap {

void PrintError(std::string_view message) {
  std::string line = "streetmap: ";
  line.append(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void UsageError(const std::string& message) { throw InvalidUsage(message); }

bool ReadInput(const std::string& path, std::string& bytes) {
  std::string error;
  if (ReadWholeFile(path, bytes, error)) return true;
  PrintError(error);
  return false;
}

// An empty path leaves bytes without a value, while an empty file gives an empty string, so the
// caller can tell the two apart.
bool ReadOptionalInput(const std::string& path, std::optional<std::string>& bytes) {
  bytes.reset();
  if (path.empty()) return true;
  std::string read;
  if (!ReadInput(path, read)) return false;
  bytes = std::move(read);
  return true;
}

namespace {

// The diagnostics are written whenever this much has gathered.
constexpr std::size_t kDiagnosticPiece = 65536;

}  // namespace

void DiagnosticPrinter::Print(const Diagnostic& diagnostic) {
  // Looks at the diagnostic's own severity, before it is raised to an error, so errorsOnly hides a
  // warning even when warnings are printed as errors.
  if (shown_ == Shown::errorsOnly && diagnostic.severity == Severity::warning) return;
  // The whole line written in place, into a buffer of a piece made once:
  // flushed first when the line might not fit, larger only for a line
  // longer than a piece.
  const std::size_t most = DiagnosticSizeBound(diagnostic) + 1;
  // used_ never exceeds the size, so the subtraction cannot wrap. With 65500 of 65536 bytes used
  // and a bound of 100, only 36 are left: the buffer is flushed and the line starts at 0.
  if (text_.size() - used_ < most) {
    Flush();
    if (text_.size() < most) text_.resize(std::max(kDiagnosticPiece, most));
  }
  const Severity severity = warningsAreErrors_ ? Severity::error : diagnostic.severity;
  char* end = WriteDiagnostic(diagnostic, severity, text_.data() + used_);
  *end++ = '\n';
  used_ = static_cast<std::size_t>(end - text_.data());
}

// The sink holds a plain pointer to this printer, so the printer must outlive the list that uses
// it.
DiagnosticList::Sink DiagnosticPrinter::Sink() {
  return [this](Diagnostic&& diagnostic) { Print(diagnostic); };
}

void DiagnosticPrinter::Flush() {
  std::fwrite(text_.data(), 1, used_, stderr);
  used_ = 0;
}

void PrintDiagnostics(const DiagnosticList& report, bool warningsAreErrors) {
  DiagnosticPrinter printer(warningsAreErrors);
  for (const Diagnostic& item : report.Items()) printer.Print(item);
}

std::optional<StreetMap> LoadMap(const std::string& path, const std::string& mapInfoPath, const MapReading& how,
                                 MapReadingCounts* counts) {
  MapReadingCounts local;
  MapReadingCounts& outcome = counts != nullptr ? *counts : local;
  // Clears what the caller passed in, so an early return leaves read false and both counts at 0.
  outcome = MapReadingCounts{};
  std::string bytes;
  std::optional<std::string> mapInfo;
  if (!ReadInput(path, bytes) || !ReadOptionalInput(mapInfoPath, mapInfo)) return std::nullopt;
  DiagnosticPrinter printer(how.strict, how.shown);
  DiagnosticList report(printer.Sink());
  // Adds to the same list as the map, so an error found here also withholds the map at the end.
  if (how.readBefore && !how.readBefore(report)) return std::nullopt;
  outcome.read = true;
  std::optional<std::string_view> mapInfoText;
  if (mapInfo) mapInfoText = *mapInfo;
  // The input is handed over: a street text's bytes are freed once read.
  StreetMap map = how.streetTextOnly
                      ? ReadOwnedStreetTextMap(std::move(bytes), path, mapInfoText, mapInfoPath, report, how.cut,
                                               how.encoding, how.addressChecks)
                      : ReadOwnedMapInput(std::move(bytes), path, mapInfoText, mapInfoPath, report, how.cut,
                                          how.encoding, how.addressChecks);
  printer.Flush();
  // With 2 errors and 3 warnings, a strict reading gives 5 and 0, a plain one 2 and 3. A caller
  // that passed counts has them even when the map is withheld.
  outcome.errors = report.ErrorCount() + (how.strict ? report.WarningCount() : 0);
  outcome.warnings = how.strict ? 0 : report.WarningCount();
  if (outcome.errors > 0) return std::nullopt;
  return map;
}

void ReportStreetFileRefusal(std::string_view bytes, const std::string& fileName) {
  DiagnosticList report;
  ReadStreetFileMap(bytes, fileName, report);
  DiagnosticList errors;
  for (const Diagnostic& item : report.Items()) {
    if (item.severity == Severity::error) errors.Add(item);
  }
  // Keeps the refusal from going untold when this second reading finds no error of its own.
  if (errors.Items().empty()) errors.Add({fileName, 0, 0, Severity::error, "not a readable street file", -1});
  PrintDiagnostics(errors);
}

bool WriteOutputs(const std::vector<std::pair<std::string, std::string_view>>& outputs,
                  const std::vector<std::string>& inputs, const std::vector<std::string>& staleNames) {
  std::string error;
  // Every output is checked before the first is written, so a refusal here leaves them all
  // untouched.
  for (const auto& output : outputs) {
    if (OutputIsAnInput(output.first, inputs, error)) {
      PrintError(error);
      return false;
    }
  }
  if (WriteWholeFiles(outputs, error, staleNames)) return true;
  PrintError(error);
  return false;
}

bool CheckOutput(const std::string& path, const OutputFormat& format, const std::vector<std::string>& inputs) {
  std::string error;
  if (CheckOutputPlace(path, format, error) && !OutputIsAnInput(path, inputs, error)) return true;
  PrintError(error);
  return false;
}

bool WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only a part: if 4 of 10 bytes go out, the next round starts at the fifth.
    // An interrupted call is repeated; a result of 0 sets no errno, so EIO is told instead.
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      PrintError(std::string("standard output: ") + std::strerror(written < 0 ? errno : EIO));
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::unique_ptr<CodePage> OpenCodePage(const std::string& name) {
  std::string error;
  std::unique_ptr<CodePage> codePage = CodePage::Open(name, error);
  if (!codePage) UsageError(error);
  return codePage;
}

TextEncoding OpenTextEncoding(const std::string& name, bool given) {
  TextEncoding opened;
  opened.encoding.warnOfUtf8 = !given;
  std::string upper = name;
  street::UpperCase(upper.data());
  std::string codePage = kDefaultCodePage;
  street::UpperCase(codePage.data());
  // Both names are in upper case here, so the case typed does not matter. Returning now leaves the
  // code page pointers null.
  if (!given || upper == codePage) return opened;
  opened.from = OpenCodePage(name);
  if (!opened.from->KeepsAscii()) {
    UsageError("--encoding " + street::VisibleValue(name) +
               ": a street text's digits, blanks and line ends are ASCII, which this encoding does not keep");
  }
  opened.to = OpenCodePage(kDefaultCodePage);
  // Moving the result keeps these pointers valid, since the pages stay where they are on the heap,
  // but the TextEncoding must live as long as its encoding is used.
  opened.encoding.from = opened.from.get();
  opened.encoding.to = opened.to.get();
  return opened;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at` on; gives how many.
std::size_t Digits(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at - start;
}

// A real in the decimal notation: digits with a point, an exponent or both.
bool IsDecimalReal(const std::string& text) {
  std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  const std::size_t whole = Digits(text, at);
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') fraction = Digits(text, ++at);
  // Takes "5." and ".5", but refuses a point alone.
  if (whole + fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (Digits(text, at) == 0) return false;
  }
  return at == text.size();
}

// At least one digit must follow the prefix: "-0x1F" passes, "0x" does not.
bool IsHexadecimal(const std::string& text) {
  std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  if (text.size() < at + 3 || text[at] != '0' || (text[at + 1] != 'x' && text[at + 1] != 'X')) return false;
  for (at += 2; at < text.size(); ++at) {
    if (!IsDigit(text[at]) && !((text[at] >= 'a' && text[at] <= 'f') || (text[at] >= 'A' && text[at] <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// CLI11 takes an empty returned string as acceptance and any other as the error message. The
// lambda copies the limits and the range text because it runs after this function has returned.
CLI::Validator WholeNumberFrom(long long min, long long max) {
  const std::string range = std::to_string(min) + ".." + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        if (text.empty()) return "an empty value is not a number";
        const std::string shown = street::VisibleValue(text);
        const bool negative = !text.empty() && text[0] == '-';
        std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
        if (Digits(text, at) == 0 || at != text.size()) {
          if (IsHexadecimal(text)) return shown + ": not a decimal number";
          if (IsDecimalReal(text)) return shown + ": not a whole number";
          return shown + ": not a number";
        }
        // Held at 10^15, far outside every range, so that no digit count overflows.
        long long value = 0;
        for (std::size_t i = negative || text[0] == '+' ? 1 : 0; i < text.size(); ++i) {
          // The value before each step is at most 10^15, so the product stays near 10^16, well
          // within a long long; twenty nines end at 10^15.
          value = std::min(value * 10 + (text[i] - '0'), 1000000000000000LL);
        }
        if (negative) value = -value;
        if (value < min || value > max) return shown + ": out of range " + range;
        // Drops a plus sign and leading zeros: "+010" goes on as "10".
        text = std::to_string(value);
        return std::string();
      },
      // No description: the option's value name (N) says it in the help.
      "", "whole number");
}

CLI::Option* AddMapInfoInput(CLI::App& command, std::string& path) {
  return command.add_option("-i,--map-info", path, "map information file (title and parameters)")
      ->type_name("MAPINFO");
}

CLI::Option* AddEncodingOption(CLI::App& command, std::string& name) {
  // Must come before capture_default_str, which records the value that name holds at that moment.
  name = kDefaultCodePage;
  return command
      .add_option("--encoding", name, "the code page of the names and the title: any name iconv knows")
      ->type_name("NAME")
      ->capture_default_str();
}

CLI::Option* AddTextEncodingOption(CLI::App& command, std::string& name) {
  // Sets no default in name, so callers ask the returned option's count whether it was given.
  return command
      .add_option("--encoding", name, std::string("the street text's encoding (default: ") + kDefaultCodePage + ")")
      ->type_name("NAME");
}

}  // namespace streetmap
