#pragma once
// Problems found in a map's files, each with its place, in the form that
// editors jump to: "streets.txt:17:5: error: street name longer than 29 characters".

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace streetmap {

enum class Severity { warning, error };

struct Diagnostic {
  std::string fileName;
  int line = 0;    // 1-based; 0 when the problem has no line (a whole-file fault)
  int column = 0;  // 1-based; 0 when it has no column
  Severity severity = Severity::error;
  std::string message;
  int segment = -1;  // the segment it concerns, -1 for none
};

// The diagnostics of a run, kept in the order they came, or handed one by
// one to a sink as they come (a map with thousands of warnings then needs
// no list of them all); the counts are kept either way.
class DiagnosticList {
 public:
  using Sink = std::function<void(Diagnostic&&)>;
  DiagnosticList() = default;
  explicit DiagnosticList(Sink sink) : sink_(std::move(sink)) {}

  // A sink that only reads the diagnostic leaves it to the caller, who may
  // fill it again for the next one (a map's thousands of warnings then
  // need no text of their own each).
  void Add(const Diagnostic& diagnostic) { Add(Diagnostic(diagnostic)); }
  void Add(Diagnostic&& diagnostic) {
    ++(diagnostic.severity == Severity::error ? errors_ : warnings_);
    if (sink_) {
      sink_(std::move(diagnostic));
    } else {
      items_.push_back(std::move(diagnostic));
    }
  }
  // For a caller that fills one diagnostic again for each: a sink reads
  // it, a list keeps a copy, and either way it is left as it was (its
  // file name need not be set again).
  void AddReused(Diagnostic& diagnostic) {
    if (sink_) {
      Add(std::move(diagnostic));
    } else {
      Add(static_cast<const Diagnostic&>(diagnostic));
    }
  }
  void Reserve(std::size_t count) {
    if (!sink_) items_.reserve(items_.size() + count);
  }
  // Empty when the diagnostics go to a sink.
  const std::vector<Diagnostic>& Items() const { return items_; }
  std::vector<Diagnostic> TakeItems() && { return std::move(items_); }
  int ErrorCount() const { return errors_; }
  int WarningCount() const { return warnings_; }

 private:
  Sink sink_;
  std::vector<Diagnostic> items_;
  int errors_ = 0;
  int warnings_ = 0;
};

// "file:line:column: error: message", leaving out a line or column of 0.
std::string FormatDiagnostic(const Diagnostic& diagnostic);
// The same appended to `out`, with no text made in between.
void AppendDiagnostic(const Diagnostic& diagnostic, std::string& out);

// The room of a line or column number ("-2147483648") and of the longer
// word with its colons (": warning: ").
inline constexpr std::size_t kDiagnosticNumberRoom = 11;
inline constexpr std::size_t kDiagnosticWordRoom = 11;

// The most characters that WriteDiagnostic writes of the diagnostic: its
// two texts, two numbers, each after its colon, and the word.
inline std::size_t DiagnosticSizeBound(const Diagnostic& diagnostic) {
  return diagnostic.fileName.size() + 2 * (1 + kDiagnosticNumberRoom) + kDiagnosticWordRoom +
         diagnostic.message.size();
}
// The same text written from `out` on, which has room for
// DiagnosticSizeBound, with `severity` in it for the diagnostic's own (a
// strict run shows each warning as an error); gives its end.
char* WriteDiagnostic(const Diagnostic& diagnostic, Severity severity, char* out);

}  // namespace streetmap
