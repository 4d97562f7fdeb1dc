// Line ends: a text as a text file holds it, each LF written as CR LF.
#pragma once

#include <cstddef>
#include <string_view>

namespace street {

// The text as a text file holds it: every LF becomes CR LF, as a write in
// text mode makes it. Writes at most size - 1 bytes and a zero byte, and
// gives the length; an `out` of 2 x text length + 1 bytes always suffices.
std::size_t WithCrLf(std::string_view text, char* out, std::size_t size);

}  // namespace street
