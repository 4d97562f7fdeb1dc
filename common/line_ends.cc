/*
 * Copies a text run by run into a bounded buffer, putting a CR before each LF and a zero byte at
 * the end.
 */
#include "common/line_ends.h"

#include <cstring>

namespace street {

std::size_t WithCrLf(std::string_view text, char* out, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t room = size - 1;
  std::size_t length = 0;
  std::size_t from = 0;
  // The text between line feeds goes in one copy each.
  while (from < text.size()) {
    const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
    const std::size_t lineFeed =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    const std::size_t run = lineFeed - from;
    const std::size_t kept = run < room - length ? run : room - length;
    std::memcpy(out + length, text.data() + from, kept);
    length += kept;
    // A pair goes in whole or not at all: "ab\n" with size 4 gives "ab", since only one of its
    // three usable bytes is left.
    if (kept < run || found == nullptr || room - length < 2) break;
    out[length++] = '\r';
    out[length++] = '\n';
    from = lineFeed + 1;
  }
  out[length] = '\0';
  return length;
}

}  // namespace street
