#pragma once
// Random maps for the equality of streetmap with mapgen and mapdump: street
// texts that mapgen takes (with the quirks it accepts: coordinates and
// class numbers past their range, class words without a number, tabs and
// blanks between words, names of any bytes but the ditto mark and the
// bar), map information files, and street files of any records and names.
#include <random>
#include <string>

#include "support/street_file_builder.h"

namespace street_test {

inline std::string RandomName(std::mt19937& random, std::size_t maxLength) {
  std::string name;
  const std::size_t length = random() % (maxLength + 1);
  for (std::size_t i = 0; i < length; ++i) {
    char c;
    do {
      c = static_cast<char>(32 + random() % 224);
    } while (c == '"' || c == '|' || c == '\x7f');
    name += c;
  }
  // A name cannot begin with a blank: whitespace before it is skipped.
  if (!name.empty() && name[0] == ' ') name[0] = 'X';
  return name;
}

inline std::string RandomInteger(std::mt19937& random, long low, long high) {
  std::uniform_int_distribution<long> value(low, high);
  return std::to_string(value(random));
}

// One line that mapgen takes; `first` keeps the ditto mark off line 1.
inline std::string RandomStreetLine(std::mt19937& random, bool first) {
  const char* separators[] = {" ", "  ", "\t", " \t "};
  auto separator = [&] { return std::string(separators[random() % 4]); };
  std::string line = random() % 3 == 0 ? " " : "";
  for (int i = 0; i < 4; ++i) {
    line += (random() % 20 == 0 ? RandomInteger(random, -99999, 99999) : RandomInteger(random, -32768, 32767));
    line += separator();
  }
  std::string classWord = random() % 10 == 0 ? "" : RandomInteger(random, 0, random() % 10 == 0 ? 999 : 127);
  for (int n = static_cast<int>(random() % 3); n > 0; --n) classWord += static_cast<char>("abcdefghijABCDEFGz"[random() % 18]);
  if (classWord.empty()) classWord = "x";
  line += classWord;
  const bool ditto = !first && random() % 3 == 0;
  if (ditto) {
    line += separator() + "\"";
  } else if (random() % 8 != 0) {
    line += separator() + RandomName(random, 29);
  }
  if (random() % 2 == 0) {
    line += " | " + RandomInteger(random, -2147483648L, 2147483647L) + " " + RandomName(random, 3).substr(0, 3);
    line += " " + RandomInteger(random, 0, 99999) + " N " + RandomInteger(random, 0, 9999999);
  }
  // Names that hold blanks only at their end keep them; the blank before
  // an address part's bar goes.
  return line + (random() % 2 == 0 ? "\r\n" : "\n");
}

inline std::string RandomStreetText(std::mt19937& random, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += RandomStreetLine(random, i == 0);
  return text;
}

inline std::string RandomMapInfo(std::mt19937& random) {
  std::string text = RandomName(random, 90) + "\r\n";
  text += RandomInteger(random, -999, 999) + "." + RandomInteger(random, 0, 99) + "\n";
  text += RandomInteger(random, -32768, 32767) + " " + RandomInteger(random, -32768, 32767) + "\n";
  text += RandomInteger(random, 0, 99) + ".5e-1\n";
  text += RandomInteger(random, 0, 999) + "\n";
  text += RandomInteger(random, 0, 200) + " " + RandomInteger(random, 0, 200) + " " + RandomInteger(random, 0, 200) + "\n";
  return text;
}

// A street file of random records (any class bits, name indexes in and out
// of range), random names of any bytes with their zero byte, and a tail of
// any length.
inline std::string RandomStreetFile(std::mt19937& random) {
  StreetFileParts parts;
  if (random() % 4 == 0) parts.header = "Street File Version 1.0";
  const int segments = static_cast<int>(random() % 60);
  const int names = static_cast<int>(random() % 30);
  parts.lastSegment = segments - 1;
  parts.lastName = names - 1;
  for (int i = 0; i < segments; ++i) {
    int nameIndex = random() % 10 == 0 ? static_cast<int>(random() % 65536) - 32768
                                       : static_cast<int>(random() % static_cast<unsigned>(names + 1));
    if (random() % 3 == 0 && i > 0) nameIndex = static_cast<int>(random() % 2);
    parts.records += Record(static_cast<int>(random() % 65536), static_cast<int>(random() % 65536),
                            static_cast<int>(random() % 65536), static_cast<int>(random() % 65536), nameIndex,
                            static_cast<int>(random() % 65536));
  }
  for (int i = 0; i < names; ++i) {
    std::string entry;
    for (int n = static_cast<int>(random() % 30); n > 0; --n) entry += static_cast<char>(random() % 256);
    entry.resize(29, '\0');
    entry += '\0';
    for (std::size_t k = entry.find('\0'); k < entry.size(); ++k) {
      if (random() % 4 == 0) entry[k] = static_cast<char>(random() % 256);  // bytes past the zero byte
    }
    entry[29] = '\0';
    parts.names += entry;
  }
  parts.titleBlock = Block(RandomName(random, 95));
  for (int n = static_cast<int>(random() % (20 * static_cast<unsigned>(segments + 2))); n > 0; --n) {
    parts.tail += static_cast<char>(random() % 256);
  }
  return parts.Bytes();
}

}  // namespace street_test
