// The round trip between the two programs, run in-process on random maps:
// street text and map information -> mapgen -> street file -> mapdump ->
// text -> mapgen -> street file. The second street file is predicted from
// the first by the format's rules, the documented differences included.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "support/in_memory_programs.h"
#include "support/reference_text.h"
#include "support/street_file_builder.h"

namespace {

using street_test::AddressBytes;
using street_test::Block;
using street_test::Entry;
using street_test::kBlankAddress;
using street_test::Int16At;
using street_test::Int32At;
using street_test::Rounded;
using street_test::Record;
using street_test::StreetFileParts;
using street_test::Word16;

// Fixed by the standard for every library, unlike the distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  int64_t Between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(engine_() % static_cast<uint64_t>(high - low + 1));
  }
  int Int(int low, int high) { return static_cast<int>(Between(low, high)); }
  bool Percent(int percent) { return Int(1, 100) <= percent; }
  char From(std::string_view set) { return set[static_cast<std::size_t>(Int(0, static_cast<int>(set.size()) - 1))]; }
  std::string Text(std::string_view set, int low, int high) {
    std::string text;
    for (int n = Int(low, high); n > 0; --n) text += From(set);
    return text;
  }

 private:
  std::mt19937_64 engine_;
};

const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kWordChars = kLetters + "0123456789.-#&'/\"\x7f\x80\xe9";
// Name characters: no bar and no double quote; inner whitespace of each kind.
const std::string kNameChars = kLetters + "0123456789 .-#&'/ \t\v\f";
const std::string kNameStart = kLetters + "0123456789.#";

// ---- The two programs in-process ----

// mapgen: the street text reader and the map information reader, then the
// street file through the encoder.
std::string Mapgen(const std::string& streetText, const std::string* mapInfoText, bool addresses) {
  street_test::MapgenRun run = street_test::MapgenInMemory(streetText, mapInfoText, addresses);
  EXPECT_EQ(run.result.error, street::StreetTextError::none)
      << "line " << run.result.lineNumber << ": " << run.refusedLine;
  EXPECT_TRUE(run.encoded);
  return run.file;
}

struct TextFiles {
  std::string streetText;
  std::string mapInfo;
};

// mapdump: the loader, then the two texts; the address records are read
// from the tail in place.
TextFiles Mapdump(const std::string& streetFile, bool addresses) {
  street_test::MapdumpRun run = street_test::MapdumpInMemory(streetFile, addresses);
  EXPECT_EQ(run.result, street::LoadResult::ok);
  return {run.streetText, run.mapInfo};
}

std::string RoundTrip(const std::string& streetFile, bool addresses, TextFiles* texts = nullptr) {
  TextFiles dumped = Mapdump(streetFile, addresses);
  if (texts != nullptr) *texts = dumped;
  return Mapgen(dumped.streetText, &dumped.mapInfo, addresses);
}

// ---- What the round trip makes of each part, by the format's rules ----


// The parameter block of the second street file: the values of the first
// block's text rounded, formatted over the second title block.
std::string ParameterBlockAfter(const std::string& parameterBlock, const std::string& titleBlock) {
  std::string text = parameterBlock.substr(0, parameterBlock.find('\0'));
  double r[6];
  int b1 = 0, b2 = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%lf %d %d %lf %lf %lf %lf %lf", &r[0], &b1, &b2, &r[1], &r[2], &r[3],
                        &r[4], &r[5]),
            8)
      << text;
  char formatted[200];
  int length = std::snprintf(formatted, sizeof formatted, "%f %d %d %f %f %f %f %f ", Rounded(r[0]),
                             static_cast<int16_t>(b1), static_cast<int16_t>(b2), Rounded(r[1]), Rounded(r[2]),
                             Rounded(r[3]), Rounded(r[4]), Rounded(r[5]));
  EXPECT_LE(length, 99);
  std::string block = titleBlock;
  block.replace(0, static_cast<std::size_t>(length) + 1, std::string(formatted, static_cast<std::size_t>(length)) + '\0');
  return block;
}

// A text field as the street text shows it: up to its zero byte within the
// field, whitespace removed, "." when nothing is left.
std::string Printed(const std::string& record, std::size_t at, std::size_t width) {
  std::string field = record.substr(at, width);
  field = field.substr(0, field.find('\0'));
  std::string text;
  for (char c : field) {
    if (!street_test::White(c)) text += c;
  }
  return text.empty() ? "." : text;
}

// The record that mapgen makes of the address part that mapdump prints for
// this record: no part at all for a record without information.
std::string AddressAfter(const std::string& record) {
  long first = Int32At(record, 0), second = Int32At(record, 7);
  std::string firstSuffix = Printed(record, 4, 3), secondSuffix = Printed(record, 11, 3),
              zip = Printed(record, 14, 6);
  if (first == 0 && second == 0 && firstSuffix[0] == '.' && secondSuffix[0] == '.' && zip[0] == '.') {
    return kBlankAddress;
  }
  return AddressBytes(first, firstSuffix.substr(0, 2), second, secondSuffix.substr(0, 2), zip.substr(0, 5));
}

// Record i of an address records tail; a record cut short by the end is the
// blank record with its first bytes replaced, an absent one the blank record.
std::string AddressRecordOf(const std::string& tail, std::size_t i) {
  std::string record = kBlankAddress;
  std::size_t at = i * 20;
  if (at < tail.size()) record.replace(0, std::min<std::size_t>(20, tail.size() - at), tail.substr(at, 20));
  return record;
}

// The first street file came from mapgen: the second equals it but for the
// rounded reals and address text fields that come back as ".".
std::string PredictFromMapgenFile(const std::string& first, bool addresses) {
  const std::size_t segmentCount = static_cast<std::size_t>(Int16At(first, 100) + 1);
  const std::size_t nameWord = 102 + 12 * segmentCount;
  const std::size_t nameCount = static_cast<std::size_t>(Int16At(first, nameWord) + 1);
  const std::size_t title = nameWord + 2 + 30 * nameCount;
  std::string expected = first.substr(0, title + 100);
  expected += ParameterBlockAfter(first.substr(title + 100, 100), first.substr(title, 100));
  if (addresses) {
    const std::string tail = first.substr(title + 200);
    EXPECT_EQ(tail.size(), 20 * segmentCount);
    for (std::size_t i = 0; i < segmentCount; ++i) expected += AddressAfter(AddressRecordOf(tail, i));
  }
  return expected;
}

// ---- Random maps ----

std::string Separator(Random& random) { return random.Text(" \t", 1, 3); }

std::string Coordinate(Random& random) {
  switch (random.Int(0, 5)) {
    case 0: return "-32768";
    case 1: return "32767";
    case 2: return std::to_string(random.Int(-9, 9));
    default: return std::to_string(random.Int(-32768, 32767));
  }
}

std::string ClassWord(Random& random, bool firstLine) {
  std::string number;
  switch (random.Int(0, 9)) {
    case 0: number = std::to_string(random.Int(128, 999)); break;
    case 1: number = std::to_string(random.Int(-200, -1)); break;
    case 2: number = firstLine ? "0" : ""; break;  // keeps the class number of the line before
    default: number = std::to_string(random.Int(0, 127)); break;
  }
  std::string letters = random.Percent(60) ? random.Text(kLetters, 1, 3) : "";
  if (number.empty() && letters.empty()) letters = "z";
  return number + letters;
}

std::string AddressWord(Random& random, int position) {
  if (position == 1 || position == 3) {
    switch (random.Int(0, 5)) {
      case 0: return "0";
      case 1: return random.Text(kLetters, 1, 3);  // not a number: 0
      case 2: return std::to_string(random.Between(INT32_MIN, INT32_MAX));
      default: return std::to_string(random.Int(1, 99999));
    }
  }
  if (random.Percent(20)) return ".";
  return random.Text(kWordChars, 1, position == 5 ? 9 : 4);
}

struct GeneratedMap {
  std::string streetText;
  std::string mapInfoText;
  bool hasMapInfo;
  bool addresses;
};

std::string StreetTextLine(Random& random, bool firstLine) {
  std::string line = random.Percent(20) ? Separator(random) : "";
  for (int i = 0; i < 4; ++i) line += Coordinate(random) + Separator(random);
  line += ClassWord(random, firstLine);
  const bool addressPart = random.Percent(60);
  if (!firstLine && random.Percent(35)) {
    line += Separator(random) + (random.Percent(80) ? "\"" : "x\"y");
  } else {
    std::string name;
    if (random.Percent(90)) name = random.From(kNameStart) + random.Text(kNameChars, 0, 28);
    if (!addressPart && random.Percent(5)) name = "A|B|C";  // two bars: part of the name
    if (!name.empty() || random.Percent(50)) line += Separator(random) + name;
  }
  if (addressPart) {
    line += random.Percent(90) ? " | " : "| ";  // without the blank the name loses a character
    int words = random.Int(0, 6);
    for (int w = 1; w <= words; ++w) line += AddressWord(random, w) + " ";
  }
  return line + (random.Percent(50) ? "\r\n" : "\n");
}

std::string RealText(Random& random) {
  double value = static_cast<double>(random.Between(-9999999999, 9999999999)) / 1e6;
  char text[64];
  switch (random.Int(0, 3)) {
    case 0: std::snprintf(text, sizeof text, "%.0f", value); break;
    case 1: std::snprintf(text, sizeof text, "%.7f", value); break;
    case 2: std::snprintf(text, sizeof text, "%.3e", value); break;
    default: std::snprintf(text, sizeof text, "%.2f", value); break;
  }
  return text;
}

std::string MapInfoText(Random& random) {
  const bool labels = random.Percent(50);
  auto end = [&](const char* label) { return std::string(labels ? label : "") + (random.Percent(50) ? "\r\n" : "\n"); };
  std::string title = random.Text(kNameChars + "\x80\xff|\"", 0, 95);
  return title + end("") + RealText(random) + end("   (mileage scale) ") +
         std::to_string(random.Int(-32768, 32767)) + " " + std::to_string(random.Int(-32768, 32767)) +
         end("  (boundaries) ") + RealText(random) + end("   (travel cost  $/mile) ") + RealText(random) +
         end("   (mileage   mi/gal)") + RealText(random) + " " + RealText(random) + " " + RealText(random) +
         end("  (speed: Highway, surface street, other) ");
}

GeneratedMap RandomTextMap(Random& random, int lines) {
  GeneratedMap map;
  for (int i = 0; i < lines; ++i) map.streetText += StreetTextLine(random, i == 0);
  map.hasMapInfo = random.Percent(80);
  if (map.hasMapInfo) map.mapInfoText = MapInfoText(random);
  map.addresses = random.Percent(70);
  return map;
}

void CheckTextMap(const GeneratedMap& map, int caseNumber) {
  const std::string first = Mapgen(map.streetText, map.hasMapInfo ? &map.mapInfoText : nullptr, map.addresses);
  TextFiles texts;
  const std::string second = RoundTrip(first, map.addresses, &texts);
  const std::string expected = PredictFromMapgenFile(first, map.addresses);
  if (second != expected) {
    std::size_t at = 0;
    while (at < second.size() && at < expected.size() && second[at] == expected[at]) ++at;
    ADD_FAILURE() << "case " << caseNumber << ": the second street file differs at byte " << at << " (sizes "
                  << second.size() << " and " << expected.size() << ")\n--- street text\n"
                  << map.streetText << "--- dumped\n" << texts.streetText << texts.mapInfo;
  }
  // The fixed point: once through, a map comes back byte for byte.
  EXPECT_EQ(RoundTrip(second, map.addresses), second) << "case " << caseNumber;
}

TEST(RoundTrip, RandomStreetTextMapsComeBackAsPredicted) {
  Random random(20261222);
  for (int c = 0; c < 2500; ++c) {
    CheckTextMap(RandomTextMap(random, c % 50 == 0 ? 0 : random.Int(1, 40)), c);
    if (HasFailure()) return;
  }
}

TEST(RoundTrip, TextMapsAtTheLimits) {
  Random random(4001);
  for (int c = 0; c < 6; ++c) {
    // 4100 lines: every line with a name stops the reader at 1501 names,
    // long ditto runs let it reach 4001 segments first.
    GeneratedMap map;
    const int dittoPercent = c % 2 == 0 ? 0 : 90;
    for (int i = 0; i < 4100; ++i) {
      std::string line = StreetTextLine(random, i == 0);
      if (i > 0 && random.Percent(dittoPercent)) {
        line = Coordinate(random) + " " + Coordinate(random) + " " + Coordinate(random) + " " +
               Coordinate(random) + " 3b \" | 1 N 2 S 54021\n";
      }
      map.streetText += line;
    }
    map.hasMapInfo = true;
    map.mapInfoText = MapInfoText(random);
    map.addresses = c < 4;
    const std::string first = Mapgen(map.streetText, &map.mapInfoText, map.addresses);
    const int lastSegment = Int16At(first, 100);
    const int lastName = Int16At(first, 102 + 12 * static_cast<std::size_t>(lastSegment + 1));
    EXPECT_TRUE(lastSegment == 4000 || lastName == 1500) << lastSegment << " " << lastName;
    CheckTextMap(map, c);
  }
}

// ---- Street files made by another program ----

// A street file that is valid but not as mapgen would write it, and the
// second street file predicted for it.
struct ForeignFile {
  std::string bytes;
  std::string expected;
  bool addresses;
};

std::string ForeignName(Random& random) {
  switch (random.Int(0, 9)) {
    case 0: return "";
    case 1: return random.Text(" \t\f", 1, 3) + random.Text(kNameChars, 0, 20);  // leading whitespace
    case 2: return random.Text(kNameChars, 29, 29);
    case 3: return random.Text(kNameChars, 0, 10) + "\"" + random.Text(kNameChars, 0, 10);  // a ditto
    default: return random.Text(kNameChars, 1, 29);
  }
}

// Address text fields of any bytes but the bar, with or without a zero
// byte, whitespace of each kind included, and leftovers behind the zero.
std::string ForeignTextField(Random& random, std::size_t width) {
  const std::string chars = kWordChars + " \t\r\n\f\v";
  std::string field = random.Percent(15) ? "" : random.Text(chars, 0, static_cast<int>(width));
  if (random.Percent(10)) field = ".";
  field = field.substr(0, width);
  if (field.size() < width) field += '\0';
  while (field.size() < width) field += random.From(chars);
  return field;
}

std::string ForeignAddress(Random& random) {
  if (random.Percent(20)) return kBlankAddress;
  auto number = [&] { return random.Percent(40) ? 0 : random.Between(INT32_MIN, INT32_MAX); };
  std::string record = street_test::Word32(number()) + ForeignTextField(random, 3);
  record += street_test::Word32(number()) + ForeignTextField(random, 3) + ForeignTextField(random, 6);
  return record;
}

std::string ForeignParameterText(Random& random) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == 1 || i == 2) {
      text += std::to_string(random.Int(-32768, 32767));
    } else {
      text += RealText(random);
    }
    text += random.Percent(80) ? " " : "  ";
  }
  return text.size() <= 99 ? text : street_test::kDefaultParameterText;
}

ForeignFile RandomForeignFile(Random& random, int segmentCount, int nameCount) {
  ForeignFile file;
  file.addresses = random.Percent(70);
  StreetFileParts parts;
  const char* headers[] = {"Street File Version 2.0", "Street File Version 1.0", "Street Map Release 2.0",
                           " Street\tof\fsorts 1.0 and more words"};
  parts.header = headers[random.Int(0, 3)];

  std::vector<std::string> entries;
  for (int i = 0; i < nameCount; ++i) entries.push_back(ForeignName(random));
  for (const std::string& entry : entries) parts.names += Entry(entry);
  parts.lastName = nameCount - 1;

  // Name indexes in runs, jumping back and out of the table now and then.
  std::vector<int> nameIndexes;
  int current = nameCount > 0 ? 0 : -1;
  for (int i = 0; i < segmentCount; ++i) {
    if (i > 0 && random.Percent(50)) {
      switch (random.Int(0, 9)) {
        case 0: current = -1; break;
        case 1: current = nameCount + random.Int(0, 3); break;
        case 2: current = random.Int(-32768, 32767); break;
        default: current = nameCount > 0 ? random.Int(0, nameCount - 1) : -1; break;
      }
    }
    nameIndexes.push_back(current);
  }
  auto nameOf = [&](int index) { return index >= 0 && index < nameCount ? entries[static_cast<std::size_t>(index)] : std::string(); };
  // A ditto on the first line is refused by mapgen; keep it off.
  if (segmentCount > 0 && nameOf(nameIndexes[0]).find('"') != std::string::npos) {
    for (int& index : nameIndexes) {
      if (index == nameIndexes[0]) index = -1;
    }
  }

  std::vector<int> classBits;
  for (int i = 0; i < segmentCount; ++i) {
    classBits.push_back(random.Int(0, 65535));
    int coords[4];
    for (int& coord : coords) coord = std::stoi(Coordinate(random));
    parts.records += Record(coords[0], coords[1], coords[2], coords[3], nameIndexes[static_cast<std::size_t>(i)],
                            classBits.back());
  }
  parts.lastSegment = segmentCount - 1;

  std::string title = random.Text(kNameChars + "\x01\x1a\x80\xff|\"", 0, 99);
  if (random.Percent(20) && title.size() < 98) title += "\r" + random.Text(kLetters, 0, 98 - static_cast<int>(title.size()) - 1);
  parts.titleBlock = title + '\0';
  while (parts.titleBlock.size() < 100) parts.titleBlock += static_cast<char>(random.Int(0, 255));
  const std::string parameterText = ForeignParameterText(random);
  parts.parameterBlock = parameterText + '\0';
  while (parts.parameterBlock.size() < 100) parts.parameterBlock += static_cast<char>(random.Int(0, 255));

  const int records = random.Int(0, segmentCount + 2);
  for (int i = 0; i < records; ++i) parts.tail += ForeignAddress(random);
  if (random.Percent(30) && !parts.tail.empty()) parts.tail.resize(parts.tail.size() - static_cast<std::size_t>(random.Int(1, 19)));
  file.bytes = parts.Bytes();

  // The prediction. mapgen rebuilds the name table, one entry per run of
  // equal indexes; a name that holds a double quote is a ditto; leading
  // whitespace goes; it stops once 1501 entries are filled.
  StreetFileParts expected;
  std::vector<std::string> newEntries;
  std::string newRecords;
  int lines = 0;
  int newIndex = -1;
  for (int i = 0; i < segmentCount; ++i) {
    if (static_cast<int>(newEntries.size()) >= street::kNameCapacity) break;
    const int index = nameIndexes[static_cast<std::size_t>(i)];
    if (i == 0 || index != nameIndexes[static_cast<std::size_t>(i) - 1]) {
      std::string name = nameOf(index);
      if (name.find('"') == std::string::npos) {
        std::size_t start = 0;
        while (start < name.size() && street_test::White(name[start])) ++start;
        newEntries.push_back(name.substr(start));
        newIndex = static_cast<int>(newEntries.size()) - 1;
      }
    }
    const int bits = classBits[static_cast<std::size_t>(i)];
    const int letter = (bits >> 8) & 0xF;
    const int newBits = (bits & 0x7F) | (letter >= 1 && letter <= 10 ? letter << 8 : 0);
    newRecords += parts.records.substr(static_cast<std::size_t>(i) * 12, 8) + Word16(newIndex) + Word16(newBits);
    if (file.addresses) expected.tail += AddressAfter(AddressRecordOf(parts.tail, static_cast<std::size_t>(i)));
    ++lines;
  }
  expected.lastSegment = lines - 1;
  expected.records = newRecords;
  expected.lastName = static_cast<int>(newEntries.size()) - 1;
  for (const std::string& entry : newEntries) expected.names += Entry(entry);
  // The title: up to its CR, at most 95 characters as loaded, 80 as read back.
  std::string loadedTitle = title.substr(0, title.find('\r')).substr(0, 95);
  expected.titleBlock = Block(loadedTitle.substr(0, 80));
  expected.parameterBlock = ParameterBlockAfter(parts.parameterBlock, expected.titleBlock);
  file.expected = expected.Bytes();
  return file;
}

void CheckForeignFile(const ForeignFile& file, int caseNumber) {
  TextFiles texts;
  const std::string second = RoundTrip(file.bytes, file.addresses, &texts);
  if (second != file.expected) {
    std::size_t at = 0;
    while (at < second.size() && at < file.expected.size() && second[at] == file.expected[at]) ++at;
    ADD_FAILURE() << "case " << caseNumber << ": the second street file differs at byte " << at << " (sizes "
                  << second.size() << " and " << file.expected.size() << ")\n--- dumped\n"
                  << texts.streetText << texts.mapInfo;
  }
}

TEST(RoundTrip, ForeignStreetFilesComeBackAsPredicted) {
  Random random(19900101);
  for (int c = 0; c < 2500; ++c) {
    const int segmentCount = c % 50 == 0 ? 0 : random.Int(1, 40);
    const int nameCount = c % 40 == 0 ? 0 : random.Int(1, 12);
    CheckForeignFile(RandomForeignFile(random, segmentCount, nameCount), c);
    if (HasFailure()) return;
  }
}

TEST(RoundTrip, ForeignStreetFilesAtTheCapacities) {
  Random random(1501);
  for (int c = 0; c < 4; ++c) {
    // Full tables; with many runs the rebuilt name table reaches 1501
    // entries before the last segment and mapgen stops there.
    ForeignFile file = RandomForeignFile(random, 4001, 1501);
    const int lastSegment = Int16At(file.expected, 100);
    EXPECT_TRUE(lastSegment == 4000 || Int16At(file.expected, 102 + 12 * static_cast<std::size_t>(lastSegment + 1)) == 1500);
    CheckForeignFile(file, c);
  }
}

}  // namespace
