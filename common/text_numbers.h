#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace street {

// Number reading as the street formats define it. An integer is an optional
// minus sign and decimal digits (no plus sign) and keeps the low bits of its
// value. A real is an optional sign, digits with an optional decimal point,
// and an optional exponent; inf, nan and hexadecimal forms are not numbers.
// Each Scan function skips whitespace first, reads at `pos` and advances it
// past the number; on failure it returns false and leaves `pos` and the
// target alone.
bool ScanInt32(std::string_view text, std::size_t& pos, int32_t& value);
bool ScanInt16(std::string_view text, std::size_t& pos, int16_t& value);
bool ScanReal(std::string_view text, std::size_t& pos, double& value);

// Skips whitespace at `pos`, as a blank in a scan format does.
void SkipWhitespace(std::string_view text, std::size_t& pos);

// The real number at the start of a text, blanks and tabs skipped; a text
// that does not start with a number gives 0.
double ConvertReal(std::string_view text);

}  // namespace street
