/*
 * Loads a street file from memory into a map and reports what is wrong with it or would be lost
 * when it is written as text. CheckStreetFile runs the loader first; a refusal becomes one error
 * from ReportLoadError and ends the check. After a full load the segments, names, title,
 * parameters and address records are gone through in turn, and these steps give warnings only.
 * They share the loaded map and a Reporter, and LoadAddresses also fills the map's address list
 * from the bytes behind the parameter block.
 */
#include "streetmap/check/street_file_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "common/address_record.h"
#include "common/file_system.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/text_utils.h"
#include "streetmap/check/check_text.h"

namespace streetmap {
namespace {

struct Reporter {
  // Both members are references, so a Reporter must not outlive the name and the list it was made
  // from.
  const std::string& fileName;
  DiagnosticList& report;
  void Add(Severity severity, std::string message, int segment = -1) const {
    // Line and column are 0 because a street file has no text lines; the place is told in the
    // message and, where one segment is concerned, by its index.
    report.Add({fileName, 0, 0, severity, std::move(message), segment});
  }
  void Error(std::string message) const { Add(Severity::error, std::move(message)); }
  void Warn(std::string message, int segment = -1) const { Add(Severity::warning, std::move(message), segment); }
};

// Messages count segments from 1, while the diagnostic's segment field counts from 0: index 0 is
// shown as "segment 1: ". Name entries are shown with their index as it is.
std::string SegmentName(int index) { return "segment " + std::to_string(index + 1) + ": "; }

// The refusal, in the words of mapdump's reasons.
void ReportLoadError(street::LoadResult result, const street::StreetFileLoad& load, const StreetMap& map,
                     std::size_t fileSize, const Reporter& out) {
  // A count word holds the index of the last item, so the count is one more: a word of 9 means 10
  // segments, and -1 means none.
  const int segmentCount = load.segmentCountWord + 1;
  const int nameCount = load.nameCountWord + 1;
  switch (result) {
    case street::LoadResult::ok: return;
    case street::LoadResult::notStreetFile:
      out.Error("not a valid street file: the header text does not begin with the word \"Street\"");
      return;
    case street::LoadResult::badVersion:
      out.Error("not a version 1.0 or 2.0 file: the fourth word of the header text is " + Quoted(load.versionWord));
      return;
    case street::LoadResult::countOutOfRange:
      // One result stands for both counts. The segment count is named unless the table has taken
      // over its word and the name count has been read as well; only then can the name count be at
      // fault.
      if (map.segments->lastSegment != load.segmentCountWord || !load.nameCountRead) {
        out.Error("the segment count word holds " + std::to_string(load.segmentCountWord) +
                  ": a street file holds 0 to " + std::to_string(street::kSegmentCapacity) + " segments");
      } else {
        out.Error("the name count word holds " + std::to_string(load.nameCountWord) +
                  ": a street file holds 0 to " + std::to_string(street::kNameCapacity) + " names");
      }
      return;
    case street::LoadResult::missingZeroByte:
      // The same way of telling: once the name table's last index equals its count word, the
      // entries are complete and the title block is what lacks the byte.
      out.Error(map.names->lastName == load.nameCountWord && load.nameCountRead
                    ? "the title block has no zero byte"
                    : "a name entry has no zero byte");
      return;
    case street::LoadResult::fewParameters:
      out.Error("the parameter block holds fewer than 8 numbers");
      return;
    case street::LoadResult::shortBlock:
    case street::LoadResult::readError:
      break;
  }
  // The tests follow the order of the blocks in the file, and the first one not complete is named
  // as the place where the file ends. They must stay in this order: the title test works out an
  // offset from both tables, which means something only when the tests before it have shown the
  // tables to be loaded.
  if (!load.headerRead) {
    out.Error("the file ends inside the header block");
  } else if (!load.segmentCountRead) {
    out.Error("the file ends inside the segment count word");
  } else if (map.segments->lastSegment != load.segmentCountWord) {
    out.Error("the file ends inside the segment records (" + std::to_string(segmentCount) + " expected)");
  } else if (!load.nameCountRead) {
    out.Error("the file ends inside the name count word");
  } else if (map.names->lastName != load.nameCountWord) {
    out.Error("the file ends inside the name entries (" + std::to_string(nameCount) + " expected)");
  } else if (static_cast<int64_t>(fileSize) <
             street::StreetFileLayoutOf(*map.segments, *map.names).parameterOffset) {
    out.Error("the file ends inside the title block");
  } else {
    out.Error("the file ends inside the parameter block");
  }
}

void CheckSegments(const StreetMap& map, const Reporter& out) {
  const street::SegmentTable& segments = *map.segments;
  const int nameCount = map.NameCount();
  for (int i = 0; i < map.SegmentCount(); ++i) {
    const street::StreetSegment& segment = segments.records[i];
    const int letter = street::ClassLetter(segment.classBits);
    if (letter > 10) {
      out.Warn(SegmentName(i) + "class letter code " + std::to_string(letter) +
                   " stands for no letter a to j and is written as none", i);
    }
    // The mask picks the top four bits and bit 7. For class bits 0x9104 it leaves 0x9000, which is
    // shown; at most four hex digits come out, so "0x", the digits and the zero byte fit in the 8
    // characters.
    const unsigned unused = segment.classBits & 0xF080u;
    if (unused != 0) {
      char bits[8];
      std::snprintf(bits, sizeof bits, "0x%04X", unused);
      out.Warn(SegmentName(i) + "class bits " + bits + " carry nothing and are dropped", i);
    }
    if (segment.nameIndex < 0 || segment.nameIndex >= nameCount) {
      out.Warn(SegmentName(i) + "name index " + std::to_string(segment.nameIndex) + " names no entry (" +
                   (nameCount == 0 ? std::string("the file holds no names")
                                   : "the entries are 0 to " + std::to_string(nameCount - 1)) +
                   "): it is written with an empty name", i);
    }
  }
}

void CheckNames(const StreetMap& map, const Reporter& out) {
  const int nameCount = map.NameCount();
  std::vector<bool> used(static_cast<std::size_t>(nameCount), false);
  for (int i = 0; i < map.SegmentCount(); ++i) {
    const int index = map.segments->records[i].nameIndex;
    // An index outside the entries is skipped: it would write outside the vector, and
    // CheckSegments has already warned of it.
    if (index >= 0 && index < nameCount) used[index] = true;
  }
  for (int n = 0; n < nameCount; ++n) {
    const std::string_view name = street::FieldText(map.names->entries[n], street::kNameEntrySize);
    const std::string entry = "name entry " + std::to_string(n) + " " + QuotedMapText(name);
    // The warnings on names carry no segment, since several segments may share one entry. They are
    // independent of each other, so one entry can get more than one.
    if (!used[n]) out.Warn(entry + " is used by no segment: a rebuild from its street text drops it");
    if (name.find('"') != std::string_view::npos) {
      out.Warn(entry + " holds a double quote: its street text line reads back as a ditto mark");
    }
    if (name.find('|') != std::string_view::npos) {
      out.Warn(entry + " holds a bar: its street text line reads back with another name or address part");
    }
    if (name.find_first_of("\r\n") != std::string_view::npos) {
      // A name with a line end gets this warning alone, even when it begins with whitespace too.
      out.Warn(entry + " holds a line end: its street text line breaks in two");
    } else if (!name.empty() && street::IsWhitespace(name[0])) {
      out.Warn(entry + " begins with whitespace, which its street text line loses");
    }
  }
}

void CheckTitle(std::string_view bytes, const StreetMap& map, const Reporter& out) {
  const street::MapInfo& info = map.info;
  const auto at = static_cast<std::size_t>(street::StreetFileLayoutOf(*map.segments, *map.names).titleOffset);
  // Reads the block from the file's own bytes, because the text behind a carriage return is to be
  // quoted and info.title no longer holds it. The offset lies inside the bytes only after a full
  // load.
  const std::string_view block = bytes.substr(at, street::kBlockSize);
  const std::string_view text = block.substr(0, block.find('\0'));
  const std::size_t cr = text.find('\r');
  if (cr != std::string_view::npos) {
    out.Warn("the title holds a carriage return: it is cut there, and " + QuotedMapText(text.substr(cr + 1)) +
             " after it is dropped");
  }
  const std::size_t length = std::strlen(info.title);
  // Without a carriage return cr is npos, the largest value, and min gives the length of the text.
  // With one at position 20 of 90 characters it gives 20, so the part dropped there does not count
  // as too long.
  if (std::min(cr, text.size()) > street::kTitleMaxLength) {
    const std::string kept = std::to_string(street::kTitleMaxLength);
    out.Warn("the title is longer than " + kept + " characters: it is cut to its first " + kept);
  } else if (length > street::kTitleMaxStored) {
    const std::string kept = std::to_string(street::kTitleMaxStored);
    out.Warn("the title is longer than " + kept + " characters: a rebuild from its map information keeps " + kept);
  }
}

// mapdump writes each real of the map information with two decimals.
void CheckParameters(const street::MapInfo& info, const Reporter& out) {
  const std::pair<const char*, double> reals[] = {
      {"the mileage scale", info.mileageScale}, {"the travel cost", info.travelCost}, {"the mileage", info.mileage},
      {"the highway speed", info.speedHighway}, {"the surface street speed", info.speedSurface},
      {"the other speed", info.speedOther}};
  for (const auto& [field, value] : reals) {
    // The largest double has 309 digits before the point; with sign, point, two decimals and zero
    // byte it still fits.
    char written[400];
    std::snprintf(written, sizeof written, "%.2f", value);
    // Exact comparison is meant: strtod gives the double nearest to the text, so 12.5 comes back
    // from "12.50" as itself and passes, while 1.234 comes back from "1.23" as another number and
    // is reported.
    if (std::strtod(written, nullptr) == value) continue;
    char given[32];
    std::snprintf(given, sizeof given, "%.15g", value);
    out.Warn(std::string(field) + " " + given + " is written to the map information file with two decimals: " +
             written);
  }
}

// What mapdump does to an address record as it writes it: whitespace taken
// out of the texts, a text that fills its field read back shorter, and a
// record that looks blank not written at all.
void CheckAddressRecord(const street::AddressRecord& record, int segment, const Reporter& out) {
  const struct {
    const char* name;
    const char* field;
    std::size_t size;
  } texts[] = {{"first suffix", record.firstSuffix, street::kSuffixSize},
               {"second suffix", record.secondSuffix, street::kSuffixSize},
               {"zip code", record.zipCode, street::kZipCodeSize}};
  // allDots holds while both numbers are 0 and the texts seen so far begin with a dot; blank holds
  // while they are empty or just ".". Texts ".", ".x", "." end as allDots without blank and give
  // the warning below. Three plain dots are blank as well and give none, as nothing is lost.
  bool allDots = record.firstAddress == 0 && record.secondAddress == 0;
  bool blank = allDots;
  for (const auto& text : texts) {
    const std::string_view value = street::FieldText(text.field, text.size);
    allDots = allDots && !value.empty() && value[0] == '.';
    blank = blank && (value.empty() || value == ".");
    // A value as long as its field means that no zero byte was found in it; the read-back keeps
    // one character less.
    if (value.size() == text.size) {
      out.Warn(SegmentName(segment) + "the " + text.name + " " + QuotedMapText(value) +
                   " fills its field without a zero byte: its street text reads back as " +
                   QuotedMapText(value.substr(0, text.size - 1)), segment);
    }
    if (std::any_of(value.begin(), value.end(), street::IsWhitespace)) {
      out.Warn(SegmentName(segment) + "the " + text.name + " " + QuotedMapText(value) +
                   " holds whitespace, which mapdump takes out", segment);
    }
  }
  if (allDots && !blank) {
    out.Warn(SegmentName(segment) + "its address record holds only numbers of 0 and texts that begin with \".\": "
             "mapdump writes no address part for it", segment);
  }
}

// One record per segment from the tail: a record that the end cuts short
// keeps the blank record's bytes where it lacks its own.
void LoadAddresses(std::string_view tail, StreetMap& map, const Reporter& out) {
  // A file that ends with its parameter block has no address records at all, which is no fault:
  // the list is left alone and no segment is reported as lacking one.
  if (tail.empty()) return;
  const int segmentCount = map.SegmentCount();
  // One entry for each segment, so that a segment's index also finds its address; segments behind
  // the end of the tail get a blank record.
  map.addresses.resize(static_cast<std::size_t>(segmentCount));
  const std::span tailBytes(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
  for (int i = 0; i < segmentCount; ++i) {
    street::ReadAddressRecordAt(tailBytes, i, map.addresses[i]);
    // Checks only a record of which the tail holds at least one byte.
    if (static_cast<std::size_t>(i) * street::kAddressRecordSize < tail.size()) {
      CheckAddressRecord(map.addresses[i], i, out);
    }
  }
  const std::size_t whole = tail.size() / street::kAddressRecordSize;
  const std::size_t cut = tail.size() % street::kAddressRecordSize;
  // A cut record counts as one. With 5 segments and a tail of 3 records and 4 bytes, segment 4 is
  // reported as cut short and "segments 5 to 5" as having none. With 3 segments the same tail
  // gives no cut warning, only one record past the last segment.
  const std::size_t records = whole + (cut != 0 ? 1 : 0);
  if (cut != 0 && whole < static_cast<std::size_t>(segmentCount)) {
    out.Warn(SegmentName(static_cast<int>(whole)) + "the address records end inside its record: the " +
                 std::to_string(street::kAddressRecordSize - cut) + " bytes it lacks read as blank",
             static_cast<int>(whole));
  }
  if (records > static_cast<std::size_t>(segmentCount)) {
    const std::size_t extra = records - static_cast<std::size_t>(segmentCount);
    out.Warn(std::to_string(extra) + (extra == 1 ? " address record" : " address records") +
             " past the last segment " + (extra == 1 ? "is" : "are") + " ignored");
  } else if (records < static_cast<std::size_t>(segmentCount)) {
    out.Warn("segments " + std::to_string(records + 1) + " to " + std::to_string(segmentCount) +
             " have no address record: they have no address information");
  }
}

}  // namespace

// The map must come with its segment and name tables allocated, as both are written through here.
// After a refusal they may be filled in part.
void CheckStreetFile(std::string_view bytes, const std::string& fileName, StreetMap& map, DiagnosticList& report) {
  const Reporter out{fileName, report};
  street::MemoryByteSource source(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  street::StreetFileLoad load{};
  const street::LoadResult result = street::LoadStreetFile(source, *map.segments, *map.names, map.info, load);
  // Handed over before the result is looked at, so the caller has the header text even of a file
  // that is refused further on.
  if (load.headerRead) map.headerText = load.headerText;
  if (result != street::LoadResult::ok) {
    ReportLoadError(result, load, map, bytes.size(), out);
    // The checks below index the tables by their counts and cut the bytes at offsets from the
    // load, so they must not run after a refusal.
    return;
  }
  CheckSegments(map, out);
  CheckNames(map, out);
  CheckTitle(bytes, map, out);
  CheckParameters(map.info, out);
  LoadAddresses(bytes.substr(static_cast<std::size_t>(load.addressRecordsOffset)), map, out);
}

}  // namespace streetmap
