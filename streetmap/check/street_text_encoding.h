#pragma once
// A street text in another encoding than the code page of street files,
// converted line by line before the reading, and the warning for a text
// read as it is whose characters are UTF-8.

#include <string>
#include <string_view>

#include "streetmap/check/diagnostics.h"
#include "streetmap/io/code_page.h"

namespace streetmap {

// How the bytes of a street text and its map information file stand to the
// code page that the map holds its names in.
struct StreetTextEncoding {
  // The text's encoding, converted to `to` before the reading; null: the
  // bytes are taken as they are.
  const CodePage* from = nullptr;
  const CodePage* to = nullptr;
  // For bytes taken as they are: one warning when they read as UTF-8 (no
  // encoding was named).
  bool warnOfUtf8 = true;
};

// Converts `text` from `from` to `to` line by line, each line end kept, so
// that the lines keep their numbers; a UTF-8 byte-order mark at the start
// is dropped. A byte sequence that `from` does not define and a character
// that `to` lacks are each an error at their line and column (counted in
// characters), and become '?' so that the reading goes on. Both code pages
// keep ASCII (CodePage::KeepsAscii). Gives the number of errors.
int ConvertStreetText(std::string_view text, const std::string& fileName, const CodePage& from, const CodePage& to,
                      std::string& converted, DiagnosticList& report);

// One warning, at the first character of more than one byte (on a line
// too long for the reading: where the reading cuts it), when the text is
// valid UTF-8 and holds one besides a byte-order mark at its start (which
// the reading refuses on its own): read as bytes of `codePageName`, each
// such character is stored as two or more others.
void WarnOfUtf8Text(std::string_view text, const std::string& fileName, std::string_view codePageName,
                    DiagnosticList& report);

}  // namespace streetmap
