// Any bytes as a street text file: the reader either fills the tables and
// the address records, line by line as an independent reading of the rules
// predicts, or refuses a line with the number that the prediction gives.
// The same bytes read in small pieces give the same result; a read that
// fails part way, or an address file that fills up, ends the reading with
// the matching error.
#include <cstdint>
#include <cstring>
#include <climits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "support/reference_text.h"
#include "common/line_reader.h"
#include "common/street_text_codec.h"
#include "common/file_utils.h"
#include "support/memory_file.h"

namespace {

using street::StreetTextError;
using street_test::Digit;
using street_test::FromWord;
using street_test::Words;

constexpr std::size_t kLineKept = street::kStreetLineBufferSize - 1;  // 203 characters and the LF

struct ExpectedSegment {
  int16_t coords[4];  // in line order 1, 2, 3, 4
  uint16_t classBits;
  bool ditto;
  std::string name;
  uint8_t address[street::kAddressRecordSize];
};

struct Expected {
  std::vector<ExpectedSegment> segments;
  std::vector<std::string> names;
  // The refused line, 0 for none, and the errors that its faults allow.
  int refusedLine = 0;
  std::set<StreetTextError> errors;
  bool limitReached = false;
  // The 1501st name was taken below the segment limit and a line after it,
  // which the reading would otherwise have taken or refused, is left out.
  bool namesLeftOut = false;
  // How many bytes of the file the reading must see before it stops; it
  // must see the end of the file when it reads to the end.
  std::size_t decidedAt = SIZE_MAX;
};

void CopyField(std::string_view text, std::size_t width, uint8_t* field) {
  std::memset(field, 0, width);
  text.copy(reinterpret_cast<char*>(field), width - 1);
}

void PutWord32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t NumberOfWord(std::string_view word) {
  std::size_t pos = 0;
  uint32_t bits = 0;
  return street_test::Integer(word, pos, bits) ? bits : 0;
}

// The lines as the reader meets them: each up to and with its LF, then the
// bytes after the last LF, which are a line only to be refused for length.
std::vector<std::string_view> Pieces(std::string_view input) {
  std::vector<std::string_view> pieces = street_test::Lines(input);
  std::size_t used = 0;
  for (std::string_view piece : pieces) used += piece.size();
  if (used < input.size()) pieces.push_back(input.substr(used));
  return pieces;
}

Expected Predict(std::string_view input) {
  Expected expected;
  int classNumber = 0;
  int lineNumber = 0;
  std::size_t offset = 0;  // where the line starts in the file
  for (std::string_view raw : Pieces(input)) {
    const std::size_t start = offset;
    offset += raw.size();
    if (expected.segments.size() >= street::kSegmentCapacity ||
        expected.names.size() >= street::kNameCapacity) {
      expected.decidedAt = start;
      expected.namesLeftOut = expected.segments.size() < street::kSegmentCapacity &&
                              (raw.size() > kLineKept || (raw.back() == '\n' && raw[0] != '\0'));
      break;
    }
    ++lineNumber;
    // A line that passes 203 characters is refused as soon as its 205th
    // byte is read, with or without a LF after it.
    if (raw.size() > kLineKept) {
      expected.refusedLine = lineNumber;
      expected.decidedAt = start + kLineKept + 1;
      expected.errors = {StreetTextError::lineTooLong};
      return expected;
    }
    if (raw.back() != '\n') break;  // the bytes after the last LF
    if (raw[0] == '\0') {
      expected.decidedAt = offset;
      break;
    }
    std::string_view text = street_test::AsText(raw);
    std::set<StreetTextError> faults;

    ExpectedSegment segment{};
    std::size_t pos = 0;
    bool fourNumbers = true;
    for (int16_t& coord : segment.coords) {
      uint32_t bits = 0;
      if (!street_test::Integer(text, pos, bits)) {
        fourNumbers = false;
        break;
      }
      coord = street_test::Low16(bits);
    }
    if (!fourNumbers) {
      expected.refusedLine = lineNumber;
      expected.decidedAt = offset;
      expected.errors = {StreetTextError::badLine};
      return expected;
    }

    std::vector<std::string_view> words = Words(text);
    std::string_view classWord = words.size() >= 5 ? words[4] : std::string_view();
    if (classWord.size() > 119) faults.insert(StreetTextError::classWordTooLong);
    std::size_t at = 0;
    uint32_t classBitsRead = 0;
    if (street_test::Integer(classWord, at, classBitsRead)) classNumber = static_cast<int>(classBitsRead & 0x7F);
    int letter = 0;
    for (int l = 0; l < 10 && letter == 0; ++l) {
      std::size_t lower = 0, upper = 0;
      for (char c : classWord) {
        lower += c == 'a' + l;
        upper += c == 'A' + l;
      }
      if (lower == 1 || upper == 1) letter = l + 1;
    }
    segment.classBits = static_cast<uint16_t>((classNumber & 0x7F) | (letter << 8));

    // The address part, and the name cut before the character that stands
    // in front of the bar.
    std::size_t bars = 0;
    for (char c : text) bars += c == '|';
    std::string_view nameText = text;
    uint8_t* record = segment.address;
    if (bars == 1) {
      std::size_t bar = text.find('|');
      std::vector<std::string_view> part = Words(text.substr(bar + 1));
      part.resize(5);
      for (std::string_view word : part) {
        if (word.size() > 99) faults.insert(StreetTextError::addressWordTooLong);
      }
      std::memset(record, 0, street::kAddressRecordSize);
      PutWord32(record + 0, NumberOfWord(part[0]));
      CopyField(part[1], 3, record + 4);
      PutWord32(record + 7, NumberOfWord(part[2]));
      CopyField(part[3], 3, record + 11);
      CopyField(part[4], 6, record + 14);
      if (bar > 0) nameText = text.substr(0, bar - 1);
    } else {
      const uint8_t blank[street::kAddressRecordSize] = {0, 0, 0, 0, '.', 0, 0, 0, 0, 0, 0, '.', 0, 0, '.'};
      std::memcpy(record, blank, sizeof blank);
    }
    std::string_view name = FromWord(nameText, 6);
    name = name.substr(0, name.find_first_of("\r\n"));
    segment.ditto = name.find('"') != std::string_view::npos;
    if (!segment.ditto && name.size() > 29) faults.insert(StreetTextError::nameTooLong);
    if (segment.ditto && expected.names.empty()) faults.insert(StreetTextError::dittoWithoutName);
    if (!faults.empty()) {
      expected.refusedLine = lineNumber;
      expected.decidedAt = offset;
      expected.errors = faults;
      return expected;
    }
    segment.name = std::string(name);
    if (!segment.ditto) expected.names.push_back(segment.name);
    expected.segments.push_back(segment);
  }
  if (expected.segments.size() >= street::kSegmentCapacity ||
      expected.names.size() >= street::kNameCapacity) {
    expected.decidedAt = offset;
  }
  expected.limitReached = expected.segments.size() >= street::kSegmentCapacity;
  return expected;
}

street::SegmentTable segments;
street::NameTable names;

struct Outcome {
  street::StreetTextResult result;
  std::string addressBytes;
  char line[street::kStreetLineBufferSize];
};

Outcome Read(const std::string& input, int64_t chunk, int64_t readLimit, int64_t addressLimit, bool fatal) {
  // The records start from zero, as the program's tables do; name entries
  // are cleared by the reader as it fills them.
  std::memset(&segments, 0, sizeof segments);
  street_test::MemoryFile text(input);
  text.chunk = chunk;
  text.readLimit = readLimit;
  street_test::MemoryFile addressMemory;
  addressMemory.writeLimit = addressLimit;
  street::AddressFile addresses;
  addresses.Attach(addressMemory);
  static uint8_t readerBuffer[street::kTransferBufferSize];
  street::LineReader reader(readerBuffer);
  reader.Attach(text);
  street::AddressRecord current{};
  Outcome outcome{};
  outcome.result = street::ReadStreetLines(reader, segments, names, addresses, current, fatal, outcome.line);
  outcome.addressBytes = addressMemory.bytes();
  return outcome;
}

// The tables after a reading that ended without a refusal.
void CheckTables(const Expected& expected, const Outcome& outcome, std::size_t addressRecords) {
  const std::size_t count = expected.segments.size();
  FUZZ_CHECK(segments.lastSegment == static_cast<int>(count) - 1);
  FUZZ_CHECK(names.lastName == static_cast<int>(expected.names.size()) - 1);
  FUZZ_CHECK(outcome.result.limitReached == expected.limitReached);
  int nameIndex = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const ExpectedSegment& want = expected.segments[i];
    const street::StreetSegment& got = segments.records[i];
    FUZZ_CHECK(got.coord1 == want.coords[0] && got.coord2 == want.coords[1]);
    FUZZ_CHECK(got.coord3 == want.coords[2] && got.coord4 == want.coords[3]);
    FUZZ_CHECK(got.classBits == want.classBits);
    if (!want.ditto) ++nameIndex;
    FUZZ_CHECK(got.nameIndex == nameIndex);
    if (i < addressRecords) {
      FUZZ_CHECK(std::memcmp(outcome.addressBytes.data() + i * 20, want.address, 20) == 0);
    }
  }
  for (std::size_t n = 0; n < expected.names.size(); ++n) {
    char entry[street::kNameEntrySize] = {};
    expected.names[n].copy(entry, sizeof entry);
    FUZZ_CHECK(std::memcmp(names.entries[n], entry, sizeof entry) == 0);
  }
}

// The refused line stands in the buffer for the message: its first 204
// bytes, zero-terminated.
void CheckRefusal(const Expected& expected, const Outcome& outcome, std::string_view input) {
  FUZZ_CHECK(outcome.result.lineNumber == expected.refusedLine);
  FUZZ_CHECK(expected.errors.count(outcome.result.error) == 1);
  std::string_view line = Pieces(input)[static_cast<std::size_t>(expected.refusedLine) - 1];
  std::size_t kept = line.size() < kLineKept ? line.size() : kLineKept;
  FUZZ_CHECK(std::memcmp(outcome.line, line.data(), kept) == 0);
  FUZZ_CHECK(outcome.line[kept] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Expected expected = Predict(input);
  const std::size_t taken = expected.segments.size();

  // Whole reads; then, so that each input costs about two readings, one
  // of three variants chosen by the input's length: the same bytes a few
  // at a time, a read that fails half way, an address file that fills up.
  const int variant = static_cast<int>(size % 3);
  for (int64_t chunk : {int64_t{0}, int64_t{1} + (size > 0 ? data[0] % 23 : 0)}) {
    if (chunk != 0 && variant != 0) break;
    Outcome outcome = Read(input, chunk, -1, -1, true);
    if (expected.refusedLine == 0) {
      FUZZ_CHECK(outcome.result.error == StreetTextError::none);
      FUZZ_CHECK(outcome.addressBytes.size() == 20 * taken);
      FUZZ_CHECK(outcome.result.namesLeftOut == expected.namesLeftOut);
      CheckTables(expected, outcome, taken);
    } else {
      CheckRefusal(expected, outcome, input);
    }
  }

  // A read that fails half way: the lines wholly before the failure are
  // taken, then the reading ends with a read error, unless it was decided
  // by the bytes before the failure.
  if (variant == 1 && size > 1) {
    const int64_t limit = static_cast<int64_t>(size / 2);
    Outcome outcome = Read(input, 0, limit, -1, true);
    const std::vector<std::string_view> lines = street_test::Lines(input);
    std::size_t before = 0, end = 0;
    while (before < lines.size() && static_cast<int64_t>(end + lines[before].size()) <= limit) {
      end += lines[before].size();
      ++before;
    }
    if (expected.decidedAt > static_cast<std::size_t>(limit)) {
      FUZZ_CHECK(outcome.result.error == StreetTextError::readError);
      FUZZ_CHECK(outcome.result.lineNumber == static_cast<int>(before) + 1);
    } else if (expected.refusedLine != 0) {
      CheckRefusal(expected, outcome, input);
    } else {
      FUZZ_CHECK(outcome.result.error == StreetTextError::none);
      CheckTables(expected, outcome, taken);
    }
  }

  // An address file that takes only half the records.
  if (variant == 2 && expected.refusedLine == 0 && taken >= 2) {
    const std::size_t room = taken / 2;
    Outcome fatal = Read(input, 0, -1, static_cast<int64_t>(20 * room), true);
    FUZZ_CHECK(fatal.result.error == StreetTextError::addressWriteFailed);
    FUZZ_CHECK(fatal.result.lineNumber == static_cast<int>(room) + 1);
    // Without address information wanted the failure goes unreported and
    // the tables are whole.
    Outcome quiet = Read(input, 0, -1, static_cast<int64_t>(20 * room), false);
    FUZZ_CHECK(quiet.result.error == StreetTextError::none);
    FUZZ_CHECK(quiet.addressBytes.size() == 20 * room);
    CheckTables(expected, quiet, room);
  }
  return 0;
}
