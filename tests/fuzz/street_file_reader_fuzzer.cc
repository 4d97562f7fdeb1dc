// Any bytes as a street file: the loader either fills the tables and the
// map information and stops at the address records tail, or ends with the
// fault that an independent walk over the blocks finds first. An accepted
// file's blocks, written again by mapgen's encoders, come back byte for
// byte; its tables, written by mapdump's writers, give the lines and the
// map information file that the text formats predict.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "support/reference_text.h"
#include "mapdump/map_info_writer.h"
#include "mapdump/street_text_writer.h"
#include "support/memory_file.h"

namespace {

using street::LoadResult;
using street_test::Digit;
using street_test::Shown;
using street_test::White;

int16_t Word16(std::string_view bytes, std::size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

int32_t Word32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(value);
}

bool HasZero(std::string_view block) { return block.find('\0') != std::string_view::npos; }

// "%lf %d %d %lf %lf %lf %lf %lf " over the text: each value after
// whitespace; a real is a sign, digits with an optional point and an
// optional exponent.
bool EightValues(std::string_view text) {
  std::size_t pos = 0;
  for (int k = 0; k < 8; ++k) {
    if (k == 1 || k == 2) {
      uint32_t bits = 0;
      if (!street_test::Integer(text, pos, bits)) return false;
      continue;
    }
    while (pos < text.size() && White(text[pos])) ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t digits = 0;
    while (pos < text.size() && Digit(text[pos])) ++pos, ++digits;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      while (pos < text.size() && Digit(text[pos])) ++pos, ++digits;
    }
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
      std::size_t e = pos + 1;
      if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
      if (e < text.size() && Digit(text[e])) {
        while (e < text.size() && Digit(text[e])) ++e;
        pos = e;
      }
    }
  }
  return true;
}

struct Walk {
  LoadResult result;
  int segmentCount = 0;
  int nameCount = 0;
};

// The blocks in file order, each checked before the next is looked at.
Walk Validate(std::string_view file) {
  Walk walk{LoadResult::shortBlock};
  if (file.size() < 100) return walk;
  std::string_view header = street_test::AsText(file.substr(0, 100));
  std::vector<std::string_view> words = street_test::Words(header);
  if (words.empty() || words[0] != "Street") return {LoadResult::notStreetFile};
  std::string_view version = words.size() >= 4 ? words[3] : std::string_view();
  if (version != "1.0" && version != "2.0") return {LoadResult::badVersion};
  std::size_t at = 100;
  if (file.size() < at + 2) return walk;
  walk.segmentCount = Word16(file, at) + 1;
  at += 2;
  if (walk.segmentCount < 0 || walk.segmentCount > street::kSegmentCapacity) return {LoadResult::countOutOfRange};
  at += 12 * static_cast<std::size_t>(walk.segmentCount);
  if (file.size() < at + 2) return walk;
  walk.nameCount = Word16(file, at) + 1;
  at += 2;
  if (walk.nameCount < 0 || walk.nameCount > street::kNameCapacity) return {LoadResult::countOutOfRange};
  if (file.size() < at + 30 * static_cast<std::size_t>(walk.nameCount)) return walk;
  for (int n = 0; n < walk.nameCount; ++n, at += 30) {
    if (!HasZero(file.substr(at, 30))) return {LoadResult::missingZeroByte};
  }
  if (file.size() < at + 100) return walk;
  if (!HasZero(file.substr(at, 100))) return {LoadResult::missingZeroByte};
  at += 100;
  if (file.size() < at + 100) return walk;
  if (!EightValues(street_test::AsText(file.substr(at, 100)))) return {LoadResult::fewParameters};
  walk.result = LoadResult::ok;
  return walk;
}

street::SegmentTable segments;
street::NameTable names;
street::MapInfo info;

LoadResult Load(const std::string& input, int64_t chunk, int64_t readLimit, street::StreetFileLoad& load) {
  std::memset(&segments, 0, sizeof segments);
  std::memset(&names, 0, sizeof names);
  std::memset(&info, 0, sizeof info);
  street_test::MemoryFile file(input);
  file.chunk = chunk;
  file.readLimit = readLimit;
  return street::LoadStreetFile(file, segments, names, info, load);
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Line i as the street text format lays it out.
std::string ExpectedLine(int i, std::string_view tail, bool withAddress) {
  const street::StreetSegment& s = segments.records[i];
  std::string name;
  if (i > 0 && s.nameIndex == segments.records[i - 1].nameIndex) {
    name = "\"";
  } else if (s.nameIndex >= 0 && s.nameIndex <= names.lastName) {
    name = std::string(street_test::AsText(std::string_view(names.entries[s.nameIndex], 30)));
  }
  const int letter = (s.classBits >> 8) & 0xF;
  char text[200];
  std::snprintf(text, sizeof text, "%5d %5d %5d %5d %5d%c ", s.coord1, s.coord2, s.coord3, s.coord4,
                s.classBits & 0x7F, letter >= 1 && letter <= 10 ? 'a' + letter - 1 : ' ');
  std::string line = text + name;
  if (withAddress) {
    std::string record(street::kAddressRecordSize, '\0');
    const uint8_t blank[street::kAddressRecordSize] = {0, 0, 0, 0, '.', 0, 0, 0, 0, 0, 0, '.', 0, 0, '.'};
    record.assign(reinterpret_cast<const char*>(blank), sizeof blank);
    const std::size_t at = 20 * static_cast<std::size_t>(i);
    if (at < tail.size()) record.replace(0, std::min<std::size_t>(20, tail.size() - at), tail.substr(at, 20));
    const int32_t first = Word32(record, 0), second = Word32(record, 7);
    const std::string a = Shown(record, 4, 3), b = Shown(record, 11, 3), zip = Shown(record, 14, 6);
    if (first != 0 || second != 0 || a[0] != '.' || b[0] != '.' || zip[0] != '.') {
      std::snprintf(text, sizeof text, " | %ld %s %ld %s %s ", static_cast<long>(first), a.c_str(),
                    static_cast<long>(second), b.c_str(), zip.c_str());
      line += text;
    }
  }
  return WithCrLf(line + "\n");
}

void CheckAccepted(const std::string& input, const Walk& walk, const street::StreetFileLoad& load) {
  const std::size_t s = static_cast<std::size_t>(walk.segmentCount);
  const std::size_t n = static_cast<std::size_t>(walk.nameCount);
  FUZZ_CHECK(segments.lastSegment == walk.segmentCount - 1 && names.lastName == walk.nameCount - 1);
  FUZZ_CHECK(load.addressRecordsOffset == street::StreetFileLength(walk.segmentCount, walk.nameCount));
  FUZZ_CHECK(std::string_view(load.headerText) == street_test::AsText(std::string_view(input).substr(0, 100)));

  // mapgen's encoders give the record and name blocks back byte for byte,
  // and the title block as the text before its zero byte and first CR.
  static uint8_t bytes[street::kSegmentCapacity * street::kSegmentRecordSize];
  FUZZ_CHECK(street::EncodeSegmentRecords(segments, bytes) == 12 * s);
  FUZZ_CHECK(std::memcmp(bytes, input.data() + 102, 12 * s) == 0);
  const std::size_t nameBlock = 104 + 12 * s;
  FUZZ_CHECK(street::EncodeNameEntries(names, bytes) == 30 * n);
  FUZZ_CHECK(std::memcmp(bytes, input.data() + nameBlock, 30 * n) == 0);
  const std::size_t titleAt = nameBlock + 30 * n;
  std::string_view title = street_test::AsText(std::string_view(input).substr(titleAt, 100));
  title = title.substr(0, title.find('\r')).substr(0, street::kTitleMaxLength);
  uint8_t block[street::kBlockSize];
  street::EncodeTitleBlock(info.title, block);
  std::string wantTitle(title);
  wantTitle.resize(100, '\0');
  FUZZ_CHECK(std::memcmp(block, wantTitle.data(), 100) == 0);

  // The parameters: a block that mapgen can write scans back to a block
  // that it writes the same.
  uint8_t parameters[street::kBlockSize] = {};
  if (street::FormatParameterBlock(info, parameters)) {
    street::MapInfo again{};
    FUZZ_CHECK(street::ParseParameterBlock(parameters, again));
    uint8_t twice[street::kBlockSize] = {};
    FUZZ_CHECK(street::FormatParameterBlock(again, twice));
    FUZZ_CHECK(std::memcmp(parameters, twice, sizeof parameters) == 0);
  }

  // mapdump's street text, with and without the address parts.
  const std::string_view tail = std::string_view(input).substr(static_cast<std::size_t>(load.addressRecordsOffset));
  for (bool withAddress : {false, true}) {
    street_test::MemoryFile tailFile{std::string(tail)};
    street::AddressFile addresses;
    addresses.Attach(tailFile);
    street::AddressRecord current{};
    street_test::MemoryFile out;
    FUZZ_CHECK(mapdump::WriteStreetLines(segments, names, withAddress ? &addresses : nullptr, current, out));
    std::string expected;
    for (int i = 0; i < walk.segmentCount; ++i) expected += ExpectedLine(i, tail, withAddress);
    FUZZ_CHECK(out.bytes() == expected);
  }

  // mapdump's map information file: six lines, the title first.
  street_test::MemoryFile out;
  FUZZ_CHECK(mapdump::WriteMapInfoLines(info, out));
  const std::string& text = out.bytes();
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) lineEnds += text[i] == '\r' && text[i + 1] == '\n';
  const std::string titleLine = WithCrLf(std::string(info.title) + "\n");
  FUZZ_CHECK(text.compare(0, titleLine.size(), titleLine) == 0);
  std::size_t titleEnds = 0;
  for (char c : std::string_view(info.title)) titleEnds += c == '\n';
  FUZZ_CHECK(lineEnds == 6 + titleEnds);
  FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Walk walk = Validate(input);

  // Short reads give the same result as whole ones.
  street::StreetFileLoad load;
  FUZZ_CHECK(Load(input, 1 + (size > 0 ? data[size - 1] % 29 : 0), -1, load) == walk.result);
  const LoadResult result = Load(input, 0, -1, load);
  FUZZ_CHECK(result == walk.result);
  FUZZ_CHECK(load.headerRead == (size >= 100));
  if (result == LoadResult::ok) CheckAccepted(input, walk, load);

  // A read that fails part way ends with a read error, unless the loader
  // had decided before it got there.
  if (size > 1) {
    street::StreetFileLoad limited;
    const LoadResult cut = Load(input, 0, static_cast<int64_t>(size / 2), limited);
    const Walk shorter = Validate(input.substr(0, size / 2));
    if (shorter.result == LoadResult::shortBlock) {
      FUZZ_CHECK(cut == LoadResult::readError);
    } else {
      FUZZ_CHECK(cut == shorter.result);
    }
  }
  return 0;
}
