// A map built from the fuzzer's bytes, valid by construction, goes the
// whole way through the library as the two programs use it: street file ->
// mapdump's loader and formatting -> street text and map information ->
// mapgen's readers -> the street file encoder. mapgen must take every line
// that mapdump writes, and the second street file must equal the one
// predicted from the map by the documented round-trip differences: letter
// codes 11 to 15 and the unused class bits come back as 0, the name table
// is rebuilt with one entry per run of segments, a name with a double
// quote comes back as a ditto mark, leading whitespace of a name goes,
// address texts lose their whitespace and show "." when empty, reals come
// back rounded to two decimals and the title cut to 80. A second round
// trip changes nothing. The map holds as many names and segments as the
// input describes (full tables are the unit round trip's).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "support/reference_text.h"
#include "support/in_memory_programs.h"
#include "support/street_file_builder.h"

namespace {

using street_test::Rounded;
using street_test::Shown;
using street_test::White;
using street_test::Word16;
using street_test::Word32;

// Takes the fuzzer's bytes in order; zero once they are used up.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool UsedUp() const { return at_ >= size_; }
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

// A zero-terminated text of at most `width` - 1 characters in a field of
// `width` bytes, with whatever bytes behind its zero byte.
void AppendField(std::string& out, Input& in, std::size_t width, std::size_t maxLength, std::string_view excluded) {
  const std::size_t length = in.Byte() % (maxLength + 1);
  for (std::size_t i = 0; i < length; ++i) out += in.TextByte(excluded);
  out += '\0';
  for (std::size_t i = length + 1; i < width; ++i) out += static_cast<char>(in.Byte());
}

const std::string_view kNameExcluded("\0\r\n|", 4);  // a line end, the bar
const std::string_view kTitleExcluded("\0\n", 2);
const std::string_view kAddressExcluded("\0|", 2);

// Kept from one input to the next, so that its storage is reused.
struct Map {
  void Clear() {
    file.clear();
    nameBlock.clear();
    names.clear();
    nameIndexes.clear();
    classBits.clear();
    records.clear();
    tail.clear();
    title.clear();
    parameterBlock.clear();
  }
  std::string file;       // the first street file
  std::string nameBlock;  // the name entries, 30 bytes each
  std::vector<std::string_view> names;  // each entry's text, in nameBlock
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

const Map& Build(Input& in) {
  static Map map;
  map.Clear();
  const char* headers[] = {"Street File Version 2.0", "Street File Version 1.0", "Street Map Release 2.0"};
  const std::string_view header = headers[in.Byte() % 3];

  uint8_t pick = in.Byte();
  const int namesAsked = pick == 255 ? in.Word() % (street::kNameCapacity + 1) : pick % 24;
  pick = in.Byte();
  const int segmentsAsked = pick == 255 ? in.Word() % (street::kSegmentCapacity + 1) : pick % 48;
  // The tables hold no more than the input describes: entries and records
  // made of the zeros past its end would only repeat one line thousands of
  // times (full tables are the unit round trip's).
  int nameCount = 0;
  for (; nameCount < namesAsked && !in.UsedUp(); ++nameCount) AppendField(map.nameBlock, in, 30, 29, kNameExcluded);
  for (int n = 0; n < nameCount; ++n) {
    const std::string_view entry = std::string_view(map.nameBlock).substr(30 * static_cast<std::size_t>(n), 30);
    map.names.push_back(entry.substr(0, entry.find('\0')));
  }
  int current = nameCount > 0 ? 0 : -1;
  int segmentCount = 0;
  for (int i = 0; i < segmentsAsked && !in.UsedUp(); ++i, ++segmentCount) {
    const uint8_t b = in.Byte();
    if (b % 4 != 0 || i == 0) current = b == 255 ? static_cast<int16_t>(in.Word()) : (b / 4) % (nameCount + 2) - 1;
    map.nameIndexes.push_back(current);
    const uint16_t bits = in.Word();
    map.classBits.push_back(bits);
    for (int c = 0; c < 4; ++c) map.records += Word16(in.Word());
    map.records += Word16(current);
    map.records += Word16(bits);
  }

  // A name with a double quote reads back as a ditto mark, which mapgen
  // refuses on the first line: the first segment's name has none.
  if (segmentCount > 0 && map.nameIndexes[0] >= 0 && map.nameIndexes[0] < nameCount) {
    const std::size_t first = static_cast<std::size_t>(map.nameIndexes[0]);
    for (std::size_t i = 30 * first; i < 30 * first + 30; ++i) {
      if (map.nameBlock[i] == '"') map.nameBlock[i] = 'Q';
    }
  }

  AppendField(map.title, in, 100, 95, kTitleExcluded);  // the title block; cut to its text at the end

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
      map.tail += Word32(in.Byte() % 3 == 0 ? 0 : in.Long());
      AppendField(map.tail, in, width, width - 1, kAddressExcluded);
    }
    AppendField(map.tail, in, 6, 5, kAddressExcluded);
  }
  const std::size_t cut = in.Byte() % 20;
  if (cut > 0 && map.tail.size() >= cut) map.tail.resize(map.tail.size() - cut);
  map.addresses = in.Byte() % 3 != 0;

  map.file.append(header);
  map.file.resize(100, '\0');
  map.file += Word16(segmentCount - 1);
  map.file += map.records;
  map.file += Word16(nameCount - 1);
  map.file += map.nameBlock;
  map.file += map.title;  // the whole title block
  map.file += map.parameterBlock;
  map.file += map.tail;
  map.title.resize(map.title.find('\0'));
  return map;
}

// ---- The prediction ----

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}

// Record i of the first file's tail as mapgen makes it from the line,
// appended to `tail`.
void AppendAddressAfter(std::string& tail, const Map& map, std::size_t i) {
  static const std::string kBlank("\0\0\0\0.\0\0\0\0\0\0.\0\0.\0\0\0\0\0", 20);
  char bytes[20];
  std::memcpy(bytes, kBlank.data(), 20);
  const std::size_t at = 20 * i;
  if (at < map.tail.size()) std::memcpy(bytes, map.tail.data() + at, std::min<std::size_t>(20, map.tail.size() - at));
  const std::string_view record(bytes, 20);
  const std::string a = Shown(record, 4, 3), b = Shown(record, 11, 3), zip = Shown(record, 14, 6);
  const bool none = record.substr(0, 4) == std::string_view("\0\0\0\0", 4) &&
                    record.substr(7, 4) == std::string_view("\0\0\0\0", 4) && a[0] == '.' && b[0] == '.' &&
                    zip[0] == '.';
  if (none) {
    tail += kBlank;
    return;
  }
  tail.append(record.substr(0, 4));
  tail += Padded(a.substr(0, 2), 3);
  tail.append(record.substr(7, 4));
  tail += Padded(b.substr(0, 2), 3);
  tail += Padded(zip.substr(0, 5), 6);
}

const std::string& Predict(const Map& map) {
  static std::string names, records, tail, expected;
  names.clear();
  records.clear();
  tail.clear();
  int entries = 0;
  int lines = 0;
  int index = -1;
  const int segmentCount = static_cast<int>(map.nameIndexes.size());
  for (int i = 0; i < segmentCount; ++i) {
    if (entries >= street::kNameCapacity) break;
    const int nameIndex = map.nameIndexes[static_cast<std::size_t>(i)];
    if (i == 0 || nameIndex != map.nameIndexes[static_cast<std::size_t>(i) - 1]) {
      std::string_view name;
      if (nameIndex >= 0 && nameIndex < static_cast<int>(map.names.size())) name = map.names[static_cast<std::size_t>(nameIndex)];
      // A name with a double quote comes back as a ditto mark: the name
      // of the line before, no new entry.
      if (name.find('"') == std::string_view::npos) {
        std::size_t start = 0;
        while (start < name.size() && White(name[start])) ++start;
        const std::size_t at = names.size();
        names.append(name.substr(start));
        names.resize(at + 30, '\0');
        index = entries++;
      }
    }
    const int bits = map.classBits[static_cast<std::size_t>(i)];
    const int letter = (bits >> 8) & 0xF;
    records.append(map.records, 12 * static_cast<std::size_t>(i), 8);
    records += Word16(index);
    records += Word16((bits & 0x7F) | (letter >= 1 && letter <= 10 ? letter << 8 : 0));
    if (map.addresses) AppendAddressAfter(tail, map, static_cast<std::size_t>(i));
    ++lines;
  }
  std::string_view title = map.title;
  title = title.substr(0, title.find('\r')).substr(0, 95).substr(0, 80);
  char text[200];
  const double* r = map.reals;
  const int length = std::snprintf(text, sizeof text, "%f %d %d %f %f %f %f %f ", Rounded(r[0]), map.boundaries[0],
                                   map.boundaries[1], Rounded(r[1]), Rounded(r[2]), Rounded(r[3]), Rounded(r[4]),
                                   Rounded(r[5]));
  expected.clear();
  expected.append("Street File Version 2.0");
  expected.resize(100, '\0');
  expected += Word16(lines - 1);
  expected += records;
  expected += Word16(entries - 1);
  expected += names;
  const std::size_t titleAt = expected.size();
  expected.append(title);
  expected.resize(titleAt + 100, '\0');
  // The parameter text over a copy of the title block.
  char parameterBlock[100];
  std::memcpy(parameterBlock, expected.data() + titleAt, sizeof parameterBlock);
  expected.append(parameterBlock, sizeof parameterBlock);
  expected.replace(titleAt + 100, static_cast<std::size_t>(length) + 1, text, static_cast<std::size_t>(length) + 1);
  expected += tail;
  return expected;
}

// ---- The two programs in-process ----

struct Texts {
  std::string streetText;
  std::string mapInfo;
};

Texts Mapdump(const std::string& file, bool addresses) {
  street_test::MapdumpRun run = street_test::MapdumpInMemory(file, addresses);
  FUZZ_CHECK(run.result == street::LoadResult::ok);
  return {std::move(run.streetText), std::move(run.mapInfo)};
}

std::string Mapgen(const Texts& texts, bool addresses) {
  street_test::MapgenRun run = street_test::MapgenInMemory(texts.streetText, &texts.mapInfo, addresses);
  if (run.result.error != street::StreetTextError::none) {
    std::fprintf(stderr, "mapgen refused line %d of mapdump's text: %s\n", run.result.lineNumber,
                 run.refusedLine.c_str());
  }
  FUZZ_CHECK(run.result.error == street::StreetTextError::none);
  FUZZ_CHECK(run.encoded);
  return std::move(run.file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in(data, size);
  const Map& map = Build(in);
  const std::string second = Mapgen(Mapdump(map.file, map.addresses), map.addresses);
  const std::string& expected = Predict(map);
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
