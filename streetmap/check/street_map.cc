#include "streetmap/check/street_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "common/street_file_codec.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"
#include "streetmap/check/address_faults.h"
#include "streetmap/check/check_text.h"
#include "streetmap/check/gis_file_kind.h"
#include "streetmap/check/map_faults.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/check/street_file_check.h"
#include "streetmap/check/street_text_check.h"

namespace streetmap {
namespace {

using namespace std::string_view_literals;

// "(x, y)" appended, with no text made in between: a map may have
// thousands of such faults.
void AppendPoint(int16_t x, int16_t y, std::string& out) {
  char text[32];
  char* end = text;
  *end++ = '(';
  end = street::FormatInteger(x, 0, end);
  *end++ = ',';
  *end++ = ' ';
  end = street::FormatInteger(y, 0, end);
  *end++ = ')';
  out.append(text, static_cast<std::size_t>(end - text));
}

// "end point (x, y) meets no other segment" appended in one piece: the
// most common warning of all, one for each end of a map's loose segments.
void AppendDanglingEnd(int16_t x, int16_t y, std::string& out) {
  constexpr std::string_view kBefore = "end point (";
  constexpr std::string_view kAfter = ") meets no other segment";
  char text[kBefore.size() + 2 * 6 + 2 + kAfter.size()];
  // Copies of a constant size, which the compiler writes as a few moves.
  std::memcpy(text, kBefore.data(), kBefore.size());
  char* end = street::FormatInteger(x, 0, text + kBefore.size());
  *end++ = ',';
  *end++ = ' ';
  end = street::FormatInteger(y, 0, end);
  std::memcpy(end, kAfter.data(), kAfter.size());
  end += kAfter.size();
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string NameOf(const StreetMap& map, int entry) {
  if (entry < 0 || entry >= map.NameCount()) return "\"\"";
  return QuotedMapText(street::FieldText(map.names->entries[entry], street::kNameEntrySize));
}

// "100 to 198": a record's range as the text gives it, first end first.
void AppendRange(const street::AddressRecord& record, std::string& out) {
  out += std::to_string(record.firstAddress);
  out += " to ";
  out += std::to_string(record.secondAddress);
}

// The message of an address fault, after its "segment N: ", and its column
// on a street text (0 on a street file); `where` names another segment.
template <typename Where>
int DescribeAddressFault(const StreetMap& map, const AddressFault& fault, const SegmentColumns* columns,
                         const Where& where, std::string& message) {
  const street::AddressRecord& record = map.addresses[fault.segment];
  const street::StreetSegment& segment = map.segments->records[fault.segment];
  if (fault.kind == AddressFaultKind::zipCode) {
    message += "zip code " + QuotedMapText(ZipCodeText(record)) + " is not five digits, as " +
               std::to_string(fault.count) + " of the map's " + std::to_string(fault.of) + " zip codes are";
    return columns == nullptr ? 0 : columns->zipCode > 0 ? columns->zipCode : columns->coordinate[0];
  }
  message += "address range ";
  AppendRange(record, message);
  switch (fault.kind) {
    case AddressFaultKind::againstChain:
      message += " runs against the " + NameOf(map, segment.nameIndex) + " segments it joins end to end: " +
                 std::to_string(fault.count) + " of the chain's " + std::to_string(fault.of) +
                 " ranges run the other way";
      break;
    case AddressFaultKind::overlap: {
      const std::string_view zip = ZipCodeText(record);
      message += " overlaps ";
      AppendRange(map.addresses[fault.other], message);
      message += " of " + where(fault.other) + ", on the same street " + NameOf(map, segment.nameIndex) +
                 (zip.empty() ? std::string(" without a zip code") : " in zip code " + QuotedMapText(zip));
      break;
    }
    case AddressFaultKind::zeroLength:
      message += " is on a zero-length segment at ";
      AppendPoint(segment.coord1, segment.coord2, message);
      break;
    case AddressFaultKind::zipCode:
      break;
  }
  return columns == nullptr ? 0 : columns->address > 0 ? columns->address : columns->coordinate[0];
}

// The whole-map faults as warnings: on a street text at the segment's line
// and the column of the end point concerned, on a street file by number.
// With `addressChecks`, each segment's address faults follow its others.
// The diagnostics of a street text's lines, in line order, go in among
// them: each before the faults found at its line and later ones.
void ReportMapFaults(const StreetMap& map, const std::vector<SegmentColumns>* columns, const std::string& fileName,
                     DiagnosticList& report, AddressChecks addressChecks, std::vector<Diagnostic> lineItems = {}) {
  const bool text = map.source == MapSourceKind::streetText;
  auto where = [&](int segment) {
    return text ? "line " + std::to_string(map.lineNumbers[segment]) : "segment " + std::to_string(segment + 1);
  };
  // The first segment of each name entry, for the line a repeated name
  // stood on before.
  std::vector<int> firstUse(static_cast<std::size_t>(std::max(map.NameCount(), 0)), -1);
  for (int i = map.SegmentCount() - 1; i >= 0; --i) {
    const int entry = map.segments->records[i].nameIndex;
    if (entry >= 0 && entry < map.NameCount()) firstUse[static_cast<std::size_t>(entry)] = i;
  }
  // One diagnostic filled again for each fault: a sink that prints it
  // leaves its texts, the file name stays, and the next message goes where
  // the last one was.
  Diagnostic diagnostic;
  diagnostic.fileName = fileName;
  diagnostic.severity = Severity::warning;
  auto nextLineItem = lineItems.begin();
  auto begin = [&](int segment) -> std::string& {
    std::string& message = diagnostic.message;
    message.clear();
    if (!text) {
      message += "segment "sv;
      message += std::to_string(segment + 1);
      message += ": "sv;
    }
    return message;
  };
  auto give = [&](int segment, int column) {
    diagnostic.line = text ? map.lineNumbers[segment] : 0;
    diagnostic.column = text ? column : 0;
    diagnostic.segment = segment;
    for (; nextLineItem != lineItems.end() && nextLineItem->line <= diagnostic.line; ++nextLineItem) {
      report.Add(std::move(*nextLineItem));
    }
    report.AddReused(diagnostic);
  };
  std::vector<AddressFault> addressFaults;
  if (addressChecks == AddressChecks::run && !map.addresses.empty()) {
    addressFaults = FindAddressFaults(*map.segments, *map.names, map.addresses);
  }
  auto nextAddressFault = addressFaults.begin();
  // The address faults of the segments before `segment`.
  auto giveAddressFaults = [&](int segment) {
    for (; nextAddressFault != addressFaults.end() && nextAddressFault->segment < segment; ++nextAddressFault) {
      const AddressFault& fault = *nextAddressFault;
      const SegmentColumns* place = columns != nullptr ? &(*columns)[fault.segment] : nullptr;
      const int column = DescribeAddressFault(map, fault, place, where, begin(fault.segment));
      give(fault.segment, column);
    }
  };
  ForEachMapFault(*map.segments, *map.names, [&](const MapFault& fault) {
    // Most maps have no address faults to give first, and none is called for.
    if (nextAddressFault != addressFaults.end()) giveAddressFaults(fault.segment);
    const street::StreetSegment& segment = map.segments->records[fault.segment];
    std::string& message = begin(fault.segment);
    const SegmentColumns* place = columns != nullptr ? &(*columns)[fault.segment] : nullptr;
    int column = place != nullptr ? place->coordinate[0] : 0;
    switch (fault.kind) {
      case MapFaultKind::zeroLength:
        message += "zero-length segment: both ends are "sv;
        AppendPoint(segment.coord1, segment.coord2, message);
        break;
      case MapFaultKind::duplicate:
        message += "the same segment as "sv;
        message += where(fault.other);
        break;
      case MapFaultKind::danglingEnd: {
        // One call, which the compiler writes in place.
        const bool first = fault.end == 1;
        AppendDanglingEnd(first ? segment.coord1 : segment.coord3, first ? segment.coord2 : segment.coord4, message);
        if (place != nullptr) column = place->coordinate[first ? 0 : 2];
        break;
      }
      case MapFaultKind::repeatedName: {
        const bool afterIt =
            fault.segment > 0 && map.segments->records[fault.segment - 1].nameIndex == fault.other;
        if (!text) {
          message += "name entry " + std::to_string(segment.nameIndex) + " " + NameOf(map, segment.nameIndex) +
                     " repeats entry " + std::to_string(fault.other) + ": it uses up a name entry";
        } else if (afterIt) {
          message += "street name " + NameOf(map, segment.nameIndex) +
                     " repeats the line before without a ditto mark: it uses up a name entry";
        } else {
          const int earlier = firstUse[static_cast<std::size_t>(fault.other)];
          message += "street name " + NameOf(map, segment.nameIndex) + " stands on " +
                     (earlier >= 0 ? where(earlier) : std::string("an earlier line")) +
                     " already: each time it is not on the line right after, it uses up a name entry";
        }
        if (place != nullptr) column = place->name;
        break;
      }
    }
    give(fault.segment, column);
  });
  giveAddressFaults(map.SegmentCount());
  for (; nextLineItem != lineItems.end(); ++nextLineItem) report.Add(std::move(*nextLineItem));
}

// A GIS file handed over as a map: one error that names it, instead of
// what reading it as a street text or a street file would find.
bool RefuseGisFile(std::string_view bytes, const std::string& fileName, DiagnosticList& report) {
  const char* kind = GisFileKind(bytes, fileName);
  if (kind == nullptr) return false;
  report.Add({fileName, 0, 0, Severity::error,
              std::string(kind) + ", not a street map; make one with streetmap import", -1});
  return true;
}

}  // namespace

bool IsStreetFile(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), street::kBlockSize));
  return street::IsStreetHeaderText(head.substr(0, head.find('\0')));
}

StreetMap EmptyStreetMap() {
  StreetMap map;
  map.segments = std::make_unique<street::SegmentTable>();
  map.names = std::make_unique<street::NameTable>();
  map.segments->lastSegment = -1;
  map.names->lastName = -1;
  map.info = street::DefaultMapInfo();
  return map;
}

namespace {

// ReadStreetTextMap; with `owned`, the text's own bytes, freed once the
// lines are read.
StreetMap ReadText(std::string_view streetText, const std::string& textFileName,
                   const std::optional<std::string_view>& mapInfoText, const std::string& mapInfoFileName,
                   DiagnosticList& report, LimitCut cut, const StreetTextEncoding& encoding,
                   AddressChecks addressChecks, std::string* owned) {
  StreetMap map = EmptyStreetMap();
  map.source = MapSourceKind::streetText;
  if (RefuseGisFile(streetText, textFileName, report)) return map;
  // What the conversion finds, before the reading's own diagnostics of the
  // same line.
  DiagnosticList conversion;
  std::string converted;
  if (encoding.from != nullptr) {
    ConvertStreetText(streetText, textFileName, *encoding.from, *encoding.to, converted, conversion);
    streetText = converted;
  } else if (encoding.warnOfUtf8) {
    WarnOfUtf8Text(streetText, textFileName, kDefaultCodePage, conversion);
  }
  std::vector<SegmentColumns> columns;
  DiagnosticList lines;
  CheckStreetText(streetText, textFileName, map, columns, lines, cut);
  // Nothing after this looks at the text.
  streetText = {};
  std::string().swap(converted);
  if (owned != nullptr) std::string().swap(*owned);
  // In line order: the line's own diagnostics, then the faults of the
  // whole map found at it. Both come in line order, so ReportMapFaults
  // gives the faults straight on, each after the line diagnostics up to
  // its line.
  std::vector<Diagnostic> lineItems = std::move(lines).TakeItems();
  if (!conversion.Items().empty()) {
    std::vector<Diagnostic> merged;
    merged.reserve(conversion.Items().size() + lineItems.size());
    std::merge(conversion.Items().begin(), conversion.Items().end(), lineItems.begin(), lineItems.end(),
               std::back_inserter(merged), [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    lineItems = std::move(merged);
  }
  ReportMapFaults(map, &columns, textFileName, report, addressChecks, std::move(lineItems));
  if (mapInfoText.has_value()) {
    std::string_view infoText = *mapInfoText;
    std::string convertedInfo;
    if (encoding.from != nullptr) {
      ConvertStreetText(infoText, mapInfoFileName, *encoding.from, *encoding.to, convertedInfo, report);
      infoText = convertedInfo;
    }
    map.info = CheckMapInfo(infoText, mapInfoFileName, report);
  }
  return map;
}

}  // namespace

StreetMap ReadStreetTextMap(std::string_view streetText, const std::string& textFileName,
                            const std::optional<std::string_view>& mapInfoText, const std::string& mapInfoFileName,
                            DiagnosticList& report, LimitCut cut, const StreetTextEncoding& encoding,
                            AddressChecks addressChecks) {
  return ReadText(streetText, textFileName, mapInfoText, mapInfoFileName, report, cut, encoding, addressChecks,
                  nullptr);
}

StreetMap ReadOwnedStreetTextMap(std::string streetText, const std::string& textFileName,
                                 const std::optional<std::string_view>& mapInfoText,
                                 const std::string& mapInfoFileName, DiagnosticList& report, LimitCut cut,
                                 const StreetTextEncoding& encoding, AddressChecks addressChecks) {
  const std::string_view text = streetText;
  return ReadText(text, textFileName, mapInfoText, mapInfoFileName, report, cut, encoding, addressChecks,
                  &streetText);
}

StreetMap ReadStreetFileMap(std::string_view bytes, const std::string& fileName, DiagnosticList& report,
                            AddressChecks addressChecks) {
  StreetMap map = EmptyStreetMap();
  map.source = MapSourceKind::streetFile;
  if (RefuseGisFile(bytes, fileName, report)) return map;
  const int errorsBefore = report.ErrorCount();
  CheckStreetFile(bytes, fileName, map, report);
  if (report.ErrorCount() == errorsBefore) ReportMapFaults(map, nullptr, fileName, report, addressChecks);
  return map;
}

StreetMap ReadMapInput(std::string_view bytes, const std::string& fileName,
                       const std::optional<std::string_view>& mapInfoText, const std::string& mapInfoFileName,
                       DiagnosticList& report, LimitCut cut, const StreetTextEncoding& encoding,
                       AddressChecks addressChecks) {
  if (IsStreetFile(bytes)) return ReadStreetFileMap(bytes, fileName, report, addressChecks);
  return ReadStreetTextMap(bytes, fileName, mapInfoText, mapInfoFileName, report, cut, encoding, addressChecks);
}

StreetMap ReadOwnedMapInput(std::string bytes, const std::string& fileName,
                            const std::optional<std::string_view>& mapInfoText, const std::string& mapInfoFileName,
                            DiagnosticList& report, LimitCut cut, const StreetTextEncoding& encoding,
                            AddressChecks addressChecks) {
  if (IsStreetFile(bytes)) return ReadStreetFileMap(bytes, fileName, report, addressChecks);
  return ReadOwnedStreetTextMap(std::move(bytes), fileName, mapInfoText, mapInfoFileName, report, cut, encoding,
                                addressChecks);
}

}  // namespace streetmap
