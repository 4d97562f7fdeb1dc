#include "common/line_ends.h"

namespace street {

std::size_t WithCrLf(std::string_view text, char* out, std::size_t size) {
  if (size == 0) return 0;
  std::size_t length = 0;
  for (char c : text) {
    std::size_t need = c == '\n' ? 2 : 1;
    if (length + need > size - 1) break;
    if (c == '\n') out[length++] = '\r';
    out[length++] = c;
  }
  out[length] = '\0';
  return length;
}

}  // namespace street
