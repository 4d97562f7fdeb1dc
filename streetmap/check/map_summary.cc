/*
 * Gathers the facts of a loaded map in one pass over its segments and renders them as text or
 * JSON. SummarizeMap fills a MapSummary, and SummaryText and SummaryJson read only that, so a new
 * fact goes into the struct first and then into both renderers. Whether the map came from street
 * text or a street file decides which address figures are filled, and both renderers branch on the
 * same flag.
 */
#include "streetmap/check/map_summary.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/address_record.h"
#include "common/street_file_codec.h"
#include "common/text_utils.h"

namespace streetmap {
namespace {

// The shortest text that reads back to the same value.
std::string Real(double value) {
  char text[64];
  // The shortest form of a double takes at most 24 characters, so the 64 suffice and the error
  // code needs no look. No zero byte is written, hence the length from result.ptr.
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Appends the pieces one by one (a chain of operator+ on strings trips a
// false -Wrestrict of GCC 12 at -O3).
void Append(std::string& text, std::initializer_list<std::string_view> pieces) {
  // The pieces are views: a temporary string passed in a call lives until that call's statement
  // ends, which is long enough here, but the list must not be kept.
  for (std::string_view piece : pieces) text.append(piece);
}

}  // namespace

std::string ClassWord(int number, int letter) {
  std::string word = std::to_string(number);
  if (letter >= 1 && letter <= 10) word += static_cast<char>('a' + letter - 1);
  return word;
}

MapSummary SummarizeMap(const StreetMap& map, long long fileSize, const CodePage& codePage) {
  MapSummary summary;
  summary.version = std::string(street::GetWord(map.headerText, 4, false));
  summary.segments = map.SegmentCount();
  summary.names = map.NameCount();
  for (int i = 0; i < summary.segments; ++i) {
    const street::StreetSegment& segment = map.segments->records[i];
    const int xs[] = {segment.coord1, segment.coord3};
    const int ys[] = {segment.coord2, segment.coord4};
    for (int k = 0; k < 2; ++k) {
      // The first end point sets all four limits. Starting from the zeros of the struct instead
      // would pull the origin into the box: x from 100 to 200 would give 0 to 200.
      if (!summary.hasBox) {
        summary.xMin = summary.xMax = xs[k];
        summary.yMin = summary.yMax = ys[k];
        summary.hasBox = true;
      }
      summary.xMin = std::min(summary.xMin, xs[k]);
      summary.xMax = std::max(summary.xMax, xs[k]);
      summary.yMin = std::min(summary.yMin, ys[k]);
      summary.yMax = std::max(summary.yMax, ys[k]);
    }
    int letter = street::ClassLetter(segment.classBits);
    // A row has 11 columns, 0 to 10, so a letter code of 11 to 15 has to be folded into column 0
    // before it is used as an index.
    ++summary.classCounts[street::ClassNumber(segment.classBits)][letter <= 10 ? letter : 0];
  }
  summary.title = codePage.ToUtf8(street::FieldText(map.info.title, sizeof map.info.title));
  summary.info = map.info;
  if (map.source == MapSourceKind::streetText) {
    summary.streetText = true;
    for (const street::AddressRecord& record : map.addresses) {
      char part[street::kAddressPartSize];
      // A record whose address part comes out empty is not counted, so this can be less than the
      // number of segments.
      if (street::FormatAddressPart(record, part) > 0) ++summary.addressSegments;
    }
  } else {
    // What the counted parts of the file leave over, so fileSize must be the length of the whole
    // file.
    summary.tailBytes = fileSize - street::StreetFileLength(summary.segments, summary.names);
  }
  return summary;
}

std::string SummaryText(const MapSummary& s) {
  const street::MapInfo& info = s.info;
  std::string text;
  Append(text, {s.streetText ? "source: street text" : "version: ", s.streetText ? "" : s.version,
                "\nsegments: ", std::to_string(s.segments), "\nnames: ", std::to_string(s.names), "\n"});
  if (s.hasBox) {
    Append(text, {"bounding box: x ", std::to_string(s.xMin), " to ", std::to_string(s.xMax), ", y ",
                  std::to_string(s.yMin), " to ", std::to_string(s.yMax), "\n"});
  } else {
    text.append("bounding box: none\n");
  }
  Append(text, {"title: ", s.title, "\nmileage scale: ", Real(info.mileageScale), "\nboundaries: ",
                std::to_string(info.boundary1), " ", std::to_string(info.boundary2), "\ntravel cost: ",
                Real(info.travelCost), " $/mile\nmileage: ", Real(info.mileage), " mi/gal\nspeeds: ",
                Real(info.speedHighway), " ", Real(info.speedSurface), " ", Real(info.speedOther),
                " (highway, surface street, other)\n"});
  if (s.streetText) {
    Append(text, {"address parts: ", std::to_string(s.addressSegments)});
  } else {
    Append(text, {"address records: ", std::to_string(s.tailBytes / street::kAddressRecordSize)});
  }
  // Follows the record count on the same line: a tail of two records and 5 bytes reads "address
  // records: 2 and 5 bytes". The line is ended only by the newline before "classes:".
  if (!s.streetText && s.tailBytes % street::kAddressRecordSize != 0) {
    Append(text, {" and ", std::to_string(s.tailBytes % street::kAddressRecordSize), " bytes"});
  }
  text.append("\nclasses:");
  for (int number = 0; number < 128; ++number) {
    for (int letter = 0; letter <= 10; ++letter) {
      int count = s.classCounts[number][letter];
      if (count > 0) Append(text, {" ", ClassWord(number, letter), " (", std::to_string(count), ")"});
    }
  }
  text.append("\n");
  return text;
}

std::string SummaryJson(const MapSummary& s) {
  const street::MapInfo& info = s.info;
  // The ordered kind keeps the keys in the order they are set here; the plain json type would sort
  // them by name.
  nlohmann::ordered_json json;
  json["source"] = s.streetText ? "street text" : "street file";
  if (!s.streetText) json["version"] = s.version;
  json["segments"] = s.segments;
  json["names"] = s.names;
  if (s.hasBox) {
    json["bounding_box"] = {{"x_min", s.xMin}, {"y_min", s.yMin}, {"x_max", s.xMax}, {"y_max", s.yMax}};
  } else {
    // The key stays for a map without segments, with null as its value.
    json["bounding_box"] = nullptr;
  }
  json["title"] = s.title;
  json["mileage_scale"] = info.mileageScale;
  json["boundary1"] = info.boundary1;
  json["boundary2"] = info.boundary2;
  json["travel_cost"] = info.travelCost;
  json["mileage"] = info.mileage;
  json["speed_highway"] = info.speedHighway;
  json["speed_surface"] = info.speedSurface;
  json["speed_other"] = info.speedOther;
  if (s.streetText) {
    json["address_parts"] = s.addressSegments;
  } else {
    json["address_records"] = s.tailBytes / street::kAddressRecordSize;
    json["address_tail_bytes"] = s.tailBytes;
  }
  // Made an array from the start, so that a map without segments gives [] and not null.
  nlohmann::ordered_json classes = nlohmann::ordered_json::array();
  for (int number = 0; number < 128; ++number) {
    for (int letter = 0; letter <= 10; ++letter) {
      int count = s.classCounts[number][letter];
      if (count == 0) continue;
      std::string letterText = letter == 0 ? "" : std::string(1, static_cast<char>('a' + letter - 1));
      // A braced list of pairs that each begin with a string becomes a JSON object, one for each
      // class in use, by number and then letter: "4" comes before "4a".
      classes.push_back({{"class", ClassWord(number, letter)},
                         {"class_number", number},
                         {"class_letter", letterText},
                         {"segments", count}});
    }
  }
  json["classes"] = classes;
  // dump throws on a string that is not valid UTF-8, so the title must come already converted, as
  // SummarizeMap leaves it.
  return json.dump(2) + "\n";
}

}  // namespace streetmap
