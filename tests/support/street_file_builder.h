#pragma once

#include <string>

// Street files and their parts laid out byte by byte, for the tests of the
// street file reader, the street-to-text program and the round trip.
namespace street_test {

inline const std::string kDefaultParameterText =
    "1.000000 32000 32000 0.250000 30.000000 10.000000 30.000000 55.000000 ";

// The text, then zero bytes to the end of a 100-byte block; a longer text
// is cut at 100 bytes.
inline std::string Block(const std::string& text) {
  std::string block = text.substr(0, 100);
  block.resize(100, '\0');
  return block;
}

inline std::string Word16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string Word32(long value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// One segment record: the words in record order (line numbers 1, 3, 2, 4).
inline std::string Record(int coord1, int coord3, int coord2, int coord4, int nameIndex, int classBits) {
  return Word16(coord1) + Word16(coord3) + Word16(coord2) + Word16(coord4) + Word16(nameIndex) +
         Word16(classBits);
}

inline std::string Entry(const std::string& name) {
  std::string entry = name.substr(0, 30);
  entry.resize(30, '\0');
  return entry;
}

// An address record: numbers at 0 and 7, texts of 3, 3 and 6 bytes.
inline std::string AddressBytes(long first, const std::string& firstSuffix, long second,
                                const std::string& secondSuffix, const std::string& zip) {
  auto field = [](std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
  };
  return Word32(first) + field(firstSuffix, 3) + Word32(second) + field(secondSuffix, 3) + field(zip, 6);
}

inline const std::string kBlankAddress = AddressBytes(0, ".", 0, ".", ".");

// The parameter block as mapgen writes it: the text and its zero byte over
// the title block, whose bytes stay behind it.
inline std::string ParameterBlockOver(const std::string& titleBlock, const std::string& text) {
  std::string block = titleBlock;
  block.replace(0, text.size() + 1, text + '\0');
  return block;
}

struct StreetFileParts {
  std::string header = "Street File Version 2.0";
  int lastSegment = -1;
  std::string records;
  int lastName = -1;
  std::string names;
  std::string titleBlock = Block("  ");
  std::string parameterBlock = Block(kDefaultParameterText);
  std::string tail;

  std::string Bytes() const {
    return Block(header) + Word16(lastSegment) + records + Word16(lastName) + names + titleBlock +
           parameterBlock + tail;
  }
};

// A small map: three segments, the second a ditto of the first, class 5a
// (0x0105) and 7, titled Lakeside, with the address records of the first
// two and the blank record of the third when `withTail`.
inline StreetFileParts SmallMapParts(bool withTail) {
  StreetFileParts parts;
  parts.lastSegment = 2;
  parts.records = Record(1, 3, 2, 4, 0, 0x0105) + Record(5, 7, 6, 8, 0, 0x0105) + Record(9, 11, 10, 12, 1, 7);
  parts.lastName = 1;
  parts.names = Entry("MAIN ST") + Entry("OAK AVE");
  parts.titleBlock = Block("Lakeside");
  parts.parameterBlock = Block("1.250000 -3000 3000 0.310000 27.500000 55.000000 30.000000 25.000000 ");
  if (withTail) {
    parts.tail = AddressBytes(100, "N", 198, "S", "54021") + AddressBytes(200, "N", 298, "S", "54021") +
                 kBlankAddress;
  }
  return parts;
}

}  // namespace street_test
