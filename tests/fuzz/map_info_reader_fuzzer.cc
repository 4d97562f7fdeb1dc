// Any bytes as a map information file give a complete MapInfo: the title
// and the eight values that an independent reading of the six lines
// predicts, 0 for what a line lacks, the defaults for lines that a failed
// read loses. Written again as mapdump writes it and read back, the map
// information comes back with its reals rounded to two decimals.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_utils.h"
#include "common/map_info_codec.h"
#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "support/reference_text.h"
#include "common/line_reader.h"
#include "common/file_utils.h"
#include "common/map_info_codec.h"
#include "support/memory_file.h"

namespace {

using street_test::Digit;
using street_test::Rounded;
using street_test::White;

// A real: sign, digits with an optional point, an optional exponent with
// at least one digit. `skip` says which characters may stand before it.
bool Real(std::string_view text, std::size_t& pos, double& value, bool (*skip)(char)) {
  std::size_t i = pos;
  while (i < text.size() && skip(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && Digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && Digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && Digit(text[e])) {
      while (e < text.size() && Digit(text[e])) ++e;
      i = e;
    }
  }
  value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
  pos = i;
  return true;
}

bool BlankOrTab(char c) { return c == ' ' || c == '\t'; }

double LeadingReal(std::string_view text) {
  std::size_t pos = 0;
  double value = 0.0;
  return Real(text, pos, value, BlankOrTab) ? value : 0.0;
}

// Lines 1 to 6 as the reader sees them: the first 199 bytes of a longer
// line, the empty text for a missing one; `lost` marks a failed read.
street::MapInfo Predict(std::string_view input, std::size_t lostFrom) {
  const street::MapInfo defaults = street::DefaultMapInfo();
  street::MapInfo info = defaults;
  const std::vector<std::string_view> lines = street_test::Lines(input);
  auto line = [&](std::size_t k) {
    if (k >= lines.size()) return std::string_view();
    std::string_view raw = lines[k].substr(0, street::kMapInfoReadLineSize - 1);
    return street_test::AsText(raw);
  };
  if (lostFrom > 0) {
    std::memset(info.title, 0, sizeof info.title);
    std::string_view title = line(0);
    title = title.substr(0, title.find_first_of("\r\n")).substr(0, 80);
    title.copy(info.title, title.size());
  }
  if (lostFrom > 1) info.mileageScale = LeadingReal(line(1));
  if (lostFrom > 2) {
    std::string_view text = line(2);
    std::size_t pos = 0;
    uint32_t bits = 0;
    info.boundary1 = info.boundary2 = 0;
    if (street_test::Integer(text, pos, bits)) {
      info.boundary1 = street_test::Low16(bits);
      if (street_test::Integer(text, pos, bits)) info.boundary2 = street_test::Low16(bits);
    }
  }
  if (lostFrom > 3) info.travelCost = LeadingReal(line(3));
  if (lostFrom > 4) info.mileage = LeadingReal(line(4));
  if (lostFrom > 5) {
    std::string_view text = line(5);
    std::size_t pos = 0;
    double* speeds[] = {&info.speedHighway, &info.speedSurface, &info.speedOther};
    for (double* speed : speeds) *speed = 0.0;
    for (double* speed : speeds) {
      if (!Real(text, pos, *speed, White)) break;
    }
  }
  return info;
}

bool SameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckEqual(const street::MapInfo& got, const street::MapInfo& want) {
  FUZZ_CHECK(std::memcmp(got.title, want.title, sizeof got.title) == 0);
  FUZZ_CHECK(SameReal(got.mileageScale, want.mileageScale));
  FUZZ_CHECK(got.boundary1 == want.boundary1 && got.boundary2 == want.boundary2);
  FUZZ_CHECK(SameReal(got.travelCost, want.travelCost));
  FUZZ_CHECK(SameReal(got.mileage, want.mileage));
  FUZZ_CHECK(SameReal(got.speedHighway, want.speedHighway));
  FUZZ_CHECK(SameReal(got.speedSurface, want.speedSurface));
  FUZZ_CHECK(SameReal(got.speedOther, want.speedOther));
}

street::MapInfo Read(const std::string& input, int64_t chunk, int64_t readLimit) {
  street_test::MemoryFile file(input);
  file.chunk = chunk;
  file.readLimit = readLimit;
  static uint8_t readerBuffer[street::kTransferBufferSize];
  street::LineReader reader(readerBuffer);
  reader.Attach(file);
  return street::ReadMapInfoLines(reader);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const street::MapInfo expected = Predict(input, 6);
  const street::MapInfo info = Read(input, 0, -1);
  CheckEqual(info, expected);
  FUZZ_CHECK(std::memchr(info.title, '\0', sizeof info.title) != nullptr);
  FUZZ_CHECK(std::strlen(info.title) <= 80);
  CheckEqual(Read(input, 1 + (size > 0 ? data[size - 1] % 13 : 0), -1), expected);

  // A read that fails half way: the lines wholly before it count, every
  // later line takes its defaults.
  if (size > 1) {
    const int64_t limit = static_cast<int64_t>(size / 2);
    const std::vector<std::string_view> lines = street_test::Lines(input);
    std::size_t before = 0, end = 0;
    while (before < lines.size() && static_cast<int64_t>(end + lines[before].size()) <= limit) {
      end += lines[before].size();
      ++before;
    }
    CheckEqual(Read(input, 0, limit), Predict(input, before));
  }

  // mapdump's six lines of this map information, read back by mapgen.
  std::string written;
  char line[street::kMapInfoLineSize];
  for (int k = 0; k < street::kMapInfoLineCount; ++k) {
    std::size_t length = street::FormatMapInfoLine(info, k, line);
    FUZZ_CHECK(length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n');
    written.append(line, length);
  }
  const double reals[] = {info.mileageScale, info.travelCost, info.mileage,
                          info.speedHighway, info.speedSurface, info.speedOther};
  bool fits = true;  // a number too long for the reader's 199 bytes is cut
  for (double value : reals) fits = fits && !(std::fabs(value) >= 1e30);
  if (fits) {
    street::MapInfo back = Read(written, 0, -1);
    street::MapInfo want = info;
    want.mileageScale = Rounded(info.mileageScale);
    want.travelCost = Rounded(info.travelCost);
    want.mileage = Rounded(info.mileage);
    // The speeds are one scan: one that is not a number stops it.
    double* speeds[] = {&want.speedHighway, &want.speedSurface, &want.speedOther};
    bool stopped = false;
    for (double* speed : speeds) {
      stopped = stopped || !std::isfinite(*speed);
      *speed = stopped ? 0.0 : Rounded(*speed);
    }
    CheckEqual(back, want);
  }
  return 0;
}
