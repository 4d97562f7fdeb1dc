#pragma once
// Problems found in a map's files, each with its place, in the form that
// editors jump to: "streets.txt:17:5: error: street name longer than 29 characters".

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

class DiagnosticList {
 public:
  void Add(Diagnostic diagnostic) { items_.push_back(std::move(diagnostic)); }
  const std::vector<Diagnostic>& Items() const { return items_; }
  std::vector<Diagnostic> TakeItems() && { return std::move(items_); }
  int ErrorCount() const;
  int WarningCount() const;

 private:
  std::vector<Diagnostic> items_;
};

// "file:line:column: error: message", leaving out a line or column of 0.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

}  // namespace streetmap
