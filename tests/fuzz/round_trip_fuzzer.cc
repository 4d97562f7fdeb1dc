// A map built from the fuzzer's bytes, valid by construction, goes the
// whole way: street file -> mapdump's loader and writers -> street text and
// map information -> mapgen's readers -> street file. mapgen must take
// every line that mapdump writes, and the second street file must equal the
// one predicted from the map by the documented round-trip differences:
// letter codes 11 to 15 and the unused class bits come back as 0, the name
// table is rebuilt with one entry per run of segments, a name with a double
// quote comes back as a ditto mark, leading whitespace of a name goes, address texts lose their whitespace and show "." when empty,
// reals come back rounded to two decimals and the title cut to 80. A second
// round trip changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_text.h"
#include "mapdump/map_info_writer.h"
#include "mapdump/street_text_writer.h"
#include "common/line_reader.h"
#include "common/file_utils.h"
#include "common/map_info_codec.h"
#include "common/street_text_codec.h"
#include "common/file_utils.h"
#include "support/memory_file.h"

namespace {

using street_fuzz::White;

// Takes the fuzzer's bytes in order; zero once they are used up.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  uint32_t Long() {
    const uint32_t low = Word();
    return low | (static_cast<uint32_t>(Word()) << 16);
  }
  // A byte that may stand in a text field: none of `excluded`.
  char TextByte(std::string_view excluded) {
    uint8_t b = Byte();
    if (excluded.find(static_cast<char>(b)) != std::string_view::npos) b = static_cast<uint8_t>('A' + b % 26);
    return static_cast<char>(b);
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string Le16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }

std::string Le32(uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// A zero-terminated text of at most `width` - 1 characters in a field of
// `width` bytes, with whatever bytes behind its zero byte.
std::string Field(Input& in, std::size_t width, std::size_t maxLength, std::string_view excluded) {
  std::size_t length = in.Byte() % (maxLength + 1);
  std::string field;
  for (std::size_t i = 0; i < length; ++i) field += in.TextByte(excluded);
  field += '\0';
  while (field.size() < width) field += static_cast<char>(in.Byte());
  return field;
}

const std::string_view kNameExcluded("\0\r\n|", 4);  // a line end, the bar
const std::string_view kTitleExcluded("\0\n", 2);
const std::string_view kAddressExcluded("\0|", 2);

struct Map {
  std::string file;  // the first street file
  std::vector<std::string> names;
  std::vector<int> nameIndexes;
  std::vector<uint16_t> classBits;
  std::string records;
  std::string tail;
  std::string title;  // as the title block holds it, before its zero byte
  std::string parameterBlock;
  double reals[6];
  int16_t boundaries[2];
  bool addresses;
};

// One real in one of the forms a writer might use, short enough that the
// parameter text stays within its block.
std::string RealToken(Input& in, double& value) {
  const int32_t units = static_cast<int32_t>(in.Long() % 16777216) - 8388608;
  char text[64];
  switch (in.Byte() % 4) {
    case 0: std::snprintf(text, sizeof text, "%.6f", units / 1000.0); break;
    case 1: std::snprintf(text, sizeof text, "%.3f", units / 1000.0); break;
    case 2: std::snprintf(text, sizeof text, "%.2e", units / 1000.0); break;
    default: std::snprintf(text, sizeof text, "%d", units / 1000); break;
  }
  value = std::strtod(text, nullptr);
  return text;
}

Map Build(Input& in) {
  Map map;
  const char* headers[] = {"Street File Version 2.0", "Street File Version 1.0", "Street Map Release 2.0"};
  std::string header = headers[in.Byte() % 3];
  header.resize(100, '\0');

  uint8_t pick = in.Byte();
  const int nameCount = pick == 255 ? in.Word() % (street::kNameCapacity + 1) : pick % 24;
  pick = in.Byte();
  const int segmentCount = pick == 255 ? in.Word() % (street::kSegmentCapacity + 1) : pick % 48;
  std::vector<std::string> entries;
  for (int n = 0; n < nameCount; ++n) {
    entries.push_back(Field(in, 30, 29, kNameExcluded));
    map.names.push_back(entries.back().substr(0, entries.back().find('\0')));
  }
  int current = nameCount > 0 ? 0 : -1;
  for (int i = 0; i < segmentCount; ++i) {
    const uint8_t b = in.Byte();
    if (b % 4 != 0 || i == 0) current = b == 255 ? static_cast<int16_t>(in.Word()) : (b / 4) % (nameCount + 2) - 1;
    map.nameIndexes.push_back(current);
    const uint16_t bits = in.Word();
    map.classBits.push_back(bits);
    for (int c = 0; c < 4; ++c) map.records += Le16(in.Word());
    map.records += Le16(current) + Le16(bits);
  }

  // A name with a double quote reads back as a ditto mark, which mapgen
  // refuses on the first line: the first segment's name has none.
  if (segmentCount > 0 && map.nameIndexes[0] >= 0 && map.nameIndexes[0] < nameCount) {
    const std::size_t first = static_cast<std::size_t>(map.nameIndexes[0]);
    for (std::string* text : {&entries[first], &map.names[first]}) {
      for (char& c : *text) {
        if (c == '"') c = 'Q';
      }
    }
  }
  std::string nameBlock;
  for (const std::string& entry : entries) nameBlock += entry;

  map.title = Field(in, 100, 95, kTitleExcluded);
  std::string titleBlock = map.title;
  map.title.resize(map.title.find('\0'));

  std::string text, plain;
  int real = 0;
  for (int k = 0; k < 8; ++k) {
    std::string token;
    if (k == 1 || k == 2) {
      map.boundaries[k - 1] = static_cast<int16_t>(in.Word());
      token = std::to_string(map.boundaries[k - 1]);
    } else {
      token = RealToken(in, map.reals[real++]);
    }
    text += token + (in.Byte() % 4 == 0 ? "  " : " ");
    plain += token + " ";
  }
  if (text.size() > 99) text = plain;  // at most 92 characters
  map.parameterBlock = text + '\0';
  while (map.parameterBlock.size() < 100) map.parameterBlock += static_cast<char>(in.Byte());

  const int recordCount = in.Byte() % (segmentCount + 3);
  for (int r = 0; r < recordCount; ++r) {
    for (std::size_t width : {3, 3}) {
      map.tail += Le32(in.Byte() % 3 == 0 ? 0 : in.Long());
      map.tail += Field(in, width, width - 1, kAddressExcluded);
    }
    map.tail += Field(in, 6, 5, kAddressExcluded);
  }
  const std::size_t cut = in.Byte() % 20;
  if (cut > 0 && map.tail.size() >= cut) map.tail.resize(map.tail.size() - cut);
  map.addresses = in.Byte() % 3 != 0;

  map.file = header + Le16(segmentCount - 1) + map.records + Le16(nameCount - 1) + nameBlock + titleBlock +
             map.parameterBlock + map.tail;
  return map;
}

// ---- The prediction ----

double Rounded(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

std::string Block(std::string_view text) {
  std::string block(text.substr(0, 100));
  block.resize(100, '\0');
  return block;
}

std::string Shown(std::string_view record, std::size_t at, std::size_t width) {
  std::string text;
  for (char c : street_fuzz::AsText(record.substr(at, width))) {
    if (!White(c)) text += c;
  }
  return text.empty() ? "." : text;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}

// Record i of the first file's tail as mapgen makes it from the line.
std::string AddressAfter(const Map& map, std::size_t i) {
  std::string record = std::string("\0\0\0\0.\0\0\0\0\0\0.\0\0.\0\0\0\0\0", 20);
  const std::size_t at = 20 * i;
  if (at < map.tail.size()) record.replace(0, std::min<std::size_t>(20, map.tail.size() - at), map.tail.substr(at, 20));
  const std::string first = record.substr(0, 4), second = record.substr(7, 4);
  const std::string a = Shown(record, 4, 3), b = Shown(record, 11, 3), zip = Shown(record, 14, 6);
  const bool none = first == std::string(4, '\0') && second == std::string(4, '\0') && a[0] == '.' &&
                    b[0] == '.' && zip[0] == '.';
  if (none) return std::string("\0\0\0\0.\0\0\0\0\0\0.\0\0.\0\0\0\0\0", 20);
  return first + Padded(a.substr(0, 2), 3) + second + Padded(b.substr(0, 2), 3) + Padded(zip.substr(0, 5), 6);
}

std::string Predict(const Map& map) {
  std::vector<std::string> entries;
  std::string records, tail;
  int lines = 0;
  int index = -1;
  const int segmentCount = static_cast<int>(map.nameIndexes.size());
  for (int i = 0; i < segmentCount; ++i) {
    if (static_cast<int>(entries.size()) >= street::kNameCapacity) break;
    const int nameIndex = map.nameIndexes[static_cast<std::size_t>(i)];
    if (i == 0 || nameIndex != map.nameIndexes[static_cast<std::size_t>(i) - 1]) {
      std::string name;
      if (nameIndex >= 0 && nameIndex < static_cast<int>(map.names.size())) name = map.names[static_cast<std::size_t>(nameIndex)];
      // A name with a double quote comes back as a ditto mark: the name
      // of the line before, no new entry.
      if (name.find('"') == std::string::npos) {
        std::size_t start = 0;
        while (start < name.size() && White(name[start])) ++start;
        entries.push_back(name.substr(start));
        index = static_cast<int>(entries.size()) - 1;
      }
    }
    const int bits = map.classBits[static_cast<std::size_t>(i)];
    const int letter = (bits >> 8) & 0xF;
    records += map.records.substr(12 * static_cast<std::size_t>(i), 8) + Le16(index) +
               Le16((bits & 0x7F) | (letter >= 1 && letter <= 10 ? letter << 8 : 0));
    if (map.addresses) tail += AddressAfter(map, static_cast<std::size_t>(i));
    ++lines;
  }
  std::string names;
  for (const std::string& entry : entries) names += Padded(entry, 30);
  std::string title = map.title.substr(0, map.title.find('\r')).substr(0, 95).substr(0, 80);
  const std::string titleBlock = Block(title);
  char text[200];
  const double* r = map.reals;
  const int length = std::snprintf(text, sizeof text, "%f %d %d %f %f %f %f %f ", Rounded(r[0]), map.boundaries[0],
                                   map.boundaries[1], Rounded(r[1]), Rounded(r[2]), Rounded(r[3]), Rounded(r[4]),
                                   Rounded(r[5]));
  std::string parameterBlock = titleBlock;
  parameterBlock.replace(0, static_cast<std::size_t>(length) + 1, std::string(text, static_cast<std::size_t>(length)) + '\0');
  return Block("Street File Version 2.0") + Le16(lines - 1) + records + Le16(static_cast<int>(entries.size()) - 1) +
         names + titleBlock + parameterBlock + tail;
}

// ---- The two programs in-process ----

street::SegmentTable segments;
street::NameTable names;
street::MapInfo info;

struct Texts {
  std::string streetText;
  std::string mapInfo;
};

Texts Mapdump(const std::string& file, bool addresses) {
  std::memset(&segments, 0, sizeof segments);
  std::memset(&names, 0, sizeof names);
  street_test::MemoryFile in(file);
  street::StreetFileLoad load;
  FUZZ_CHECK(street::LoadStreetFile(in, segments, names, info, load) == street::LoadResult::ok);
  street_test::MemoryFile tail(file.substr(static_cast<std::size_t>(load.addressRecordsOffset)));
  street::AddressFile addressFile;
  addressFile.Attach(tail);
  street::AddressRecord current{};
  street_test::MemoryFile text, mapInfo;
  FUZZ_CHECK(mapdump::WriteStreetLines(segments, names, addresses ? &addressFile : nullptr, current, text));
  FUZZ_CHECK(mapdump::WriteMapInfoLines(info, mapInfo));
  return {text.bytes(), mapInfo.bytes()};
}

std::string Mapgen(const Texts& texts, bool addresses) {
  std::memset(&segments, 0, sizeof segments);
  std::memset(&names, 0, sizeof names);
  street_test::MemoryFile text(texts.streetText);
  static uint8_t readerBuffer[street::kTransferBufferSize];
  street::LineReader reader(readerBuffer);
  reader.Attach(text);
  street_test::MemoryFile addressMemory;
  street::AddressFile addressFile;
  addressFile.Attach(addressMemory);
  street::AddressRecord current{};
  static char line[street::kStreetLineBufferSize];
  const street::StreetTextResult result =
      street::ReadStreetLines(reader, segments, names, addressFile, current, addresses, line);
  if (result.error != street::StreetTextError::none) {
    std::fprintf(stderr, "mapgen refused line %d of mapdump's text: %s\n", result.lineNumber, line);
  }
  FUZZ_CHECK(result.error == street::StreetTextError::none);
  street_test::MemoryFile infoFile(texts.mapInfo);
  reader.Attach(infoFile);
  const street::MapInfo mapInfo = street::ReadMapInfoLines(reader);

  static uint8_t table[street::kSegmentCapacity * street::kSegmentRecordSize];
  uint8_t block[street::kBlockSize];
  auto bytes = [](const uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); };
  street::EncodeHeaderBlock(street::kStreetHeaderText, block);
  std::string file = bytes(block, sizeof block) + Le16(segments.lastSegment);
  file += bytes(table, street::EncodeSegmentRecords(segments, table)) + Le16(names.lastName);
  file += bytes(table, street::EncodeNameEntries(names, table));
  street::EncodeTitleBlock(mapInfo.title, block);
  file += bytes(block, sizeof block);
  FUZZ_CHECK(street::FormatParameterBlock(mapInfo, block));
  file += bytes(block, sizeof block);
  if (addresses) file += addressMemory.bytes();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in(data, size);
  const Map map = Build(in);
  const std::string second = Mapgen(Mapdump(map.file, map.addresses), map.addresses);
  const std::string expected = Predict(map);
  if (second != expected) {
    std::size_t at = 0;
    while (at < second.size() && at < expected.size() && second[at] == expected[at]) ++at;
    std::fprintf(stderr, "the second street file differs at byte %zu (sizes %zu and %zu)\n", at, second.size(),
                 expected.size());
  }
  FUZZ_CHECK(second == expected);
  FUZZ_CHECK(Mapgen(Mapdump(second, map.addresses), map.addresses) == second);
  return 0;
}
