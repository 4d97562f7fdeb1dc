#pragma once
// Street names as a user types them: the key under which a name is found,
// the same for every spelling that differs only in case, in runs of blanks
// or in the long or short form of a street-type word.

#include <string>
#include <string_view>

namespace streetmap {

// One row of the table of street-type words: either form of a word gives
// the short one in the key.
struct StreetTypeWord {
  const char* shortForm;
  const char* longForm;
};

// The table, in the order streetmap(1) lists it.
inline constexpr StreetTypeWord kStreetTypeWords[] = {
    {"ST", "STREET"},   {"AVE", "AVENUE"},    {"RD", "ROAD"},      {"BLVD", "BOULEVARD"}, {"LN", "LANE"},
    {"DR", "DRIVE"},    {"CT", "COURT"},      {"HWY", "HIGHWAY"},  {"PL", "PLACE"},       {"PKWY", "PARKWAY"},
    {"SQ", "SQUARE"},   {"TER", "TERRACE"},   {"CIR", "CIRCLE"},   {"WAY", "WAY"},        {"ALY", "ALLEY"},
    {"CRES", "CRESCENT"}, {"EXPY", "EXPRESSWAY"}, {"FWY", "FREEWAY"}, {"TRL", "TRAIL"},
};

// The key of a name in UTF-8: its words in upper case (ASCII and the
// Latin-1 letters: "å" as "Å"), one blank between words, a full stop at a
// word's end dropped ("ST." as "ST"), each street-type word in its short
// form. Bytes that are not valid UTF-8 are kept as they are.
std::string StreetNameKey(std::string_view utf8Name);

// The number of characters (code points) to insert, delete or replace to
// turn one text into the other.
int EditDistance(std::string_view a, std::string_view b);

}  // namespace streetmap
