// streetmap locate: an address placed on the map by interpolation along
// its segment, or a point given the address of the nearest segment; one at
// a time or a batch of them, as CSV or JSON Lines.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "streetmap/check/street_map.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/map_georeference.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/locate/address_index.h"

namespace streetmap {
namespace {

// Turns addresses into points and points into addresses by way of an AddressIndex built over one
// loaded map. RunLocate checks that exactly one mode was asked for, loads the map, builds the
// index, fills a Context and passes it to RunForward, RunReverse or RunBatch. World points are
// converted to map units before the index sees them, and places are converted back only for
// output. ForwardRow and ReverseRow serve both the batch and single lookups in JSON, while plain
// single lookups go through PlaceText.
struct LocateOptions {
  std::string map;
  std::string mapInfo;
  std::string query;
  std::string zip;
  std::string batch;
  std::string at;
  std::string atWorld;
  bool json = false;
  std::string encoding = kDefaultCodePage;
};

// What a run needs besides the index: how to name segments and where the
// world is.
struct Context {
  // Neither pointer owns anything: both refer to locals of RunLocate, so a Context must not
  // outlive that call.
  const StreetMap* map = nullptr;
  const AddressIndex* index = nullptr;
  // When empty, the world columns, members and lines are left out of every output form.
  std::optional<GeoTransform> world;  // map units to the world's system
  std::string worldName;
  bool json = false;
};

// Two decimals at most, without trailing zeros: 150.5, 150, -3.25.
std::string Decimal(double value, int decimals = 2) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // The test for a point protects whole numbers: with 0 decimals, 100 must not lose its zeros and
  // become "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value such as -0.001 prints as "-0.00" and is trimmed to "-0", which would
  // read as a different number from "0".
  if (s == "-0") s = "0";
  return s;
}

// Rounded half away from zero to the decimals, for JSON. (No run of the
// program loads the maths library: the rounding is done here.)
double Rounded(double value, int decimals) {
  double factor = 1;
  for (int i = 0; i < decimals; ++i) factor *= 10;
  const double scaled = value * factor;
  // Keeps the casts below within what int64_t can hold and the whole number exact in a double. The
  // test is written as a negation so that NaN fails it too, and such values are returned
  // unrounded.
  if (!(scaled > -9e15 && scaled < 9e15)) return value;
  // Adding a half and cutting off rounds halves up, and negative values are mirrored first. With
  // one decimal, 2.25 scales to 22.5, becomes 23 and gives 2.3, and -2.25 gives -2.3.
  const double whole = scaled >= 0 ? static_cast<double>(static_cast<int64_t>(scaled + 0.5))
                                   : -static_cast<double>(static_cast<int64_t>(-scaled + 0.5));
  const double rounded = whole / factor;
  // Negative zero compares equal to 0, so this swaps it for plain zero and JSON does not show
  // "-0.0".
  return rounded == 0 ? 0.0 : rounded;
}

// The decimals of a world coordinate that keep a hundredth of a map unit.
int WorldDecimals(const GeoTransform& transform) {
  // Starts from the two decimals of map units and moves one place for each power of ten in the
  // scale. A scale of 25 gives 1 decimal, 0.3048 gives 3 and 0.00002 gives 7. The limits 0 and 12
  // also end the second loop for a scale of zero.
  int decimals = 2;
  double scale = transform.scale < 0 ? -transform.scale : transform.scale;
  while (scale >= 10 && decimals > 0) {
    scale /= 10;
    --decimals;
  }
  while (scale < 1 && decimals < 12) {
    scale *= 10;
    ++decimals;
  }
  return decimals;
}

Point ToWorld(const GeoTransform& t, Point p) { return {t.x0 + t.scale * p.x, t.y0 + t.scale * p.y}; }
// The inverse of ToWorld, so the scale must not be zero.
Point FromWorld(const GeoTransform& t, Point p) { return {(p.x - t.x0) / t.scale, (p.y - t.y0) / t.scale}; }

// Used as JSON member, CSV column and text label alike, so that a reader can tell which numbering
// SegmentNumber used.
std::string SegmentKey(const Context& c) { return c.map->source == MapSourceKind::streetText ? "line" : "segment"; }
// The index counts segments from 0. Street text gives the line that the segment came from, while
// other maps count from 1, so segment 0 is shown as 1.
int SegmentNumber(const Context& c, int segment) {
  return c.map->source == MapSourceKind::streetText ? c.map->lineNumbers[segment] : segment + 1;
}

std::string AddressText(int64_t number, const std::string& suffix) {
  return suffix.empty() ? std::to_string(number) : std::to_string(number) + " " + suffix;
}
std::string RangeText(const AddressRange& r) {
  return AddressText(r.first, r.firstSuffix) + " to " + AddressText(r.second, r.secondSuffix);
}

// A range as a candidate: "100 N to 198 N MAIN ST, zip 54021, segment 1".
std::string CandidateText(const Context& c, const AddressRange& r) {
  std::string text = RangeText(r) + " " + r.street;
  if (!r.zip.empty()) text += ", zip " + r.zip;
  return text + ", " + SegmentKey(c) + " " + std::to_string(SegmentNumber(c, r.segment));
}

// Street names come first and address ranges after them. Which of the two lists has entries
// depends on how the lookup ended.
std::vector<std::string> Candidates(const Context& c, const LocateResult& result) {
  std::vector<std::string> candidates = result.names;
  for (const AddressRange& r : result.ranges) candidates.push_back(CandidateText(c, r));
  return candidates;
}

std::string StatusWord(LocateStatus status) {
  switch (status) {
    case LocateStatus::found: return "found";
    case LocateStatus::badQuery: return "bad-query";
    case LocateStatus::noSuchStreet: return "no-street";
    // Every status without a case of its own is reported as "no-range". Reason has the same
    // default, so a new status needs a case in both.
    default: return "no-range";
  }
}

// Why nothing was found, for standard error.
std::string Reason(const LocateResult& result, const std::string& zip) {
  switch (result.status) {
    case LocateStatus::badQuery: return result.reason;
    case LocateStatus::noSuchStreet: return "no street of that name";
    default:
      if (result.ranges.empty()) return result.street + " has no address ranges";
      // Looks for a range that spans the number but still did not match, which leaves parity as
      // the reason. For number 151 and the range 100 to 198 the message says that it holds even
      // numbers only. min and max are needed because a range may run downwards along its segment.
      for (const AddressRange& r : result.ranges) {
        if (result.query.number >= std::min(r.first, r.second) && result.query.number <= std::max(r.first, r.second) &&
            (zip.empty() || r.zip == zip)) {
          return "no range of " + result.street + " holds " + std::to_string(result.query.number) + ": " +
                 RangeText(r) + " holds " + (r.first % 2 == 0 ? "even" : "odd") + " numbers only";
        }
      }
      return "no range of " + result.street + (zip.empty() ? "" : " in zip " + zip) + " holds " +
             std::to_string(result.query.number);
  }
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside. The text 5 "A" ST becomes "5 ""A"" ST".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::string JsonLine(const nlohmann::ordered_json& object) {
  // No indent keeps the object on one line, as JSON Lines needs. The replace handler puts a
  // substitute character for bytes that are not UTF-8, where the default would throw. Queries are
  // echoed as they were typed, so such bytes can occur.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The members of a place: point, world point, street, segment, range, zip.
void AddPlace(const Context& c, const Place& place, nlohmann::ordered_json& object) {
  object["x"] = Rounded(place.point.x, 2);
  object["y"] = Rounded(place.point.y, 2);
  if (c.world) {
    const Point w = ToWorld(*c.world, place.point);
    object["world_x"] = Rounded(w.x, WorldDecimals(*c.world));
    object["world_y"] = Rounded(w.y, WorldDecimals(*c.world));
  }
  object["street"] = place.range.street;
  object[SegmentKey(c)] = SegmentNumber(c, place.range.segment);
  object["first"] = AddressText(place.range.first, place.range.firstSuffix);
  object["second"] = AddressText(place.range.second, place.range.secondSuffix);
  // Written even when empty, so each place has the same members. PlaceText leaves the line out
  // instead.
  object["zip"] = place.range.zip;
}

// The CSV fields of a place, from x to zip, empty when there is none.
std::string PlaceFields(const Context& c, const Place* place) {
  // These counts must match the columns of PlaceHeader. An empty place of 7 fields is 6 commas,
  // and one of 9 is 8, which keeps the columns that follow in line.
  const int fields = c.world ? 9 : 7;
  if (place == nullptr) return std::string(fields - 1, ',');
  std::string row = Decimal(place->point.x) + "," + Decimal(place->point.y);
  if (c.world) {
    const Point w = ToWorld(*c.world, place->point);
    row += "," + Decimal(w.x, WorldDecimals(*c.world)) + "," + Decimal(w.y, WorldDecimals(*c.world));
  }
  row += "," + CsvField(place->range.street) + "," + std::to_string(SegmentNumber(c, place->range.segment)) + "," +
         CsvField(AddressText(place->range.first, place->range.firstSuffix)) + "," +
         CsvField(AddressText(place->range.second, place->range.secondSuffix)) + "," + CsvField(place->range.zip);
  return row;
}

std::string PlaceHeader(const Context& c) {
  // The order here must stay that of PlaceFields, which writes the values without names.
  return std::string("x,y,") + (c.world ? "world_x,world_y," : "") + "street," + SegmentKey(c) + ",first,second,zip";
}

// A place as the lines of text of one lookup.
std::string PlaceText(const Context& c, const Place& place) {
  std::string text = "point: " + Decimal(place.point.x) + " " + Decimal(place.point.y) + "\n";
  if (c.world) {
    const Point w = ToWorld(*c.world, place.point);
    text += "world: " + Decimal(w.x, WorldDecimals(*c.world)) + " " + Decimal(w.y, WorldDecimals(*c.world)) +
            (c.worldName.empty() ? "" : " (" + c.worldName + ")") + "\n";
  }
  text += "street: " + place.range.street + "\n";
  text += SegmentKey(c) + ": " + std::to_string(SegmentNumber(c, place.range.segment)) + "\n";
  text += "range: " + RangeText(place.range) + "\n";
  if (!place.range.zip.empty()) text += "zip: " + place.range.zip + "\n";
  return text;
}

std::string ForwardRow(const Context& c, std::string_view query, const LocateResult& result) {
  // A row shows only the first place, and the number of matches tells whether there were more.
  // RunForward's plain text lists them all.
  const Place* place = result.places.empty() ? nullptr : &result.places.front();
  if (c.json) {
    nlohmann::ordered_json object;
    object["query"] = query;
    object["status"] = StatusWord(result.status);
    if (place != nullptr) AddPlace(c, *place, object);
    object["matches"] = result.places.size();
    // JSON gives candidates only when no place was found, whereas the CSV row below always has the
    // column, so that its width stays fixed.
    if (place == nullptr) object["candidates"] = Candidates(c, result);
    return JsonLine(object);
  }
  return CsvField(query) + "," + StatusWord(result.status) + "," + PlaceFields(c, place) + "," +
         std::to_string(result.places.size()) + "," + CsvField(Joined(Candidates(c, result))) + "\n";
}

// "X,Y" or "X Y" as two finite numbers.
bool ParsePoint(std::string_view text, Point& p) {
  // Works on text itself, so each step of the parse goes on where the last one stopped.
  const auto skipBlanks = [&] {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  };
  double values[2];
  for (int i = 0; i < 2; ++i) {
    skipBlanks();
    // One comma is accepted, and only before the second number: "1,2", "1 , 2" and "1 2" all give
    // the same point.
    if (i == 1 && !text.empty() && text.front() == ',') {
      text.remove_prefix(1);
      skipBlanks();
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), values[i]);
    // from_chars ignores the locale, so the decimal sign is always a point. It also accepts "inf"
    // and "nan", which the finite test turns down.
    if (error != std::errc() || !std::isfinite(values[i])) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  }
  skipBlanks();
  // Anything left over makes the whole text invalid, so "1,2,3" is refused and not cut to its
  // first two numbers.
  if (!text.empty()) return false;
  p = {values[0], values[1]};
  return true;
}

// A null result stands for a point that could not be parsed. The row is still written, with the
// text as given and its remaining fields empty.
std::string ReverseRow(const Context& c, std::string_view point, const ReverseResult* result) {
  const Place* place = result != nullptr ? &result->place : nullptr;
  const std::string address = result != nullptr ? AddressText(result->number, result->suffix) : "";
  if (c.json) {
    nlohmann::ordered_json object;
    object["at"] = point;
    object["status"] = result != nullptr ? "found" : "bad-point";
    if (result != nullptr) {
      object["address"] = address;
      object["distance"] = Rounded(result->distance, 2);
      AddPlace(c, *place, object);
    }
    return JsonLine(object);
  }
  return CsvField(point) + "," + (result != nullptr ? "found," : "bad-point,") + CsvField(address) + "," +
         (result != nullptr ? Decimal(result->distance) : "") + "," + PlaceFields(c, place) + "\n";
}

bool ReadStandardInput(std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // A read interrupted by a signal is repeated. Short reads are normal on pipes, so only a
    // result of 0 ends the input.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      PrintError(std::string("standard input: ") + std::strerror(errno));
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// The lines are views into bytes, which must outlive them. A last line without a newline still
// counts, and the carriage return of CRLF files is dropped. Blank lines are skipped and get no
// row, so output rows can be fewer than input lines.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
  }
  return lines;
}

int RunForward(const Context& c, const LocateOptions& options) {
  const LocateResult result = c.index->Locate(options.query, options.zip);
  // In JSON a failed lookup is still a full answer on standard output, and only the exit status
  // tells scripts that nothing was found.
  if (c.json) return WriteStandardOutput(ForwardRow(c, options.query, result)) && result.places.size() > 0 ? 0 : 1;
  if (result.status != LocateStatus::found) {
    // The reason goes to standard error and the candidates to standard output, so they can be
    // piped on. The status is 1 however the write ends.
    PrintError(options.query + ": " + Reason(result, options.zip));
    std::string text;
    for (const std::string& candidate : Candidates(c, result)) text += "candidate: " + candidate + "\n";
    WriteStandardOutput(text);
    return 1;
  }
  std::string text;
  for (const Place& place : result.places) text += (text.empty() ? "" : "\n") + PlaceText(c, place);
  return WriteStandardOutput(text) ? 0 : 1;
}

int RunReverse(const Context& c, const std::string& at, bool world) {
  Point p;
  if (!ParsePoint(at, p)) UsageError((world ? "--at-world " : "--at ") + at + ": not two numbers X,Y");
  // Reads c.world without a test, because RunLocate has already refused --at-world for a map that
  // has none.
  if (world) p = FromWorld(*c.world, p);
  // RunLocate turns away an index without ranges, so there is at least one to choose from here.
  const ReverseResult result = c.index->Nearest(p);
  if (c.json) return WriteStandardOutput(ReverseRow(c, at, &result)) ? 0 : 1;
  std::string text = "address: " + AddressText(result.number, result.suffix) + " " + result.place.range.street + "\n";
  text += "distance: " + Decimal(result.distance) + "\n";
  return WriteStandardOutput(text + PlaceText(c, result.place)) ? 0 : 1;
}

// One row a line of the batch, in the order read; status 1 when any line
// found nothing.
int RunBatch(const Context& c, const std::string& path, bool points, bool world, const std::string& zip) {
  std::string bytes;
  if (path == "-" ? !ReadStandardInput(bytes) : !ReadInput(path, bytes)) return 1;
  std::string out;
  if (!c.json) {
    out = points ? "at,status,address,distance," + PlaceHeader(c) + "\n"
                 : "query,status," + PlaceHeader(c) + ",matches,candidates\n";
  }
  bool allFound = true;
  for (std::string_view line : Lines(bytes)) {
    if (points) {
      Point p;
      if (!ParsePoint(line, p)) {
        // A bad point gets its own row and the batch goes on, unlike the single lookup, where it
        // is a usage error.
        out += ReverseRow(c, line, nullptr);
        allFound = false;
        continue;
      }
      if (world) p = FromWorld(*c.world, p);
      const ReverseResult result = c.index->Nearest(p);
      out += ReverseRow(c, line, &result);
    } else {
      const LocateResult result = c.index->Locate(line, zip);
      if (result.status != LocateStatus::found) allFound = false;
      out += ForwardRow(c, line, result);
    }
  }
  // All rows are gathered and written at once, so nothing appears before the whole input is read.
  // Input without any lines gives just the CSV header, or nothing for JSON, and status 0.
  if (!WriteStandardOutput(out)) return 1;
  return allFound ? 0 : 1;
}

int RunLocate(const LocateOptions& options) {
  // Each non-empty option counts as 1, so both none and two together are refused. An option given
  // as an empty string counts as not given.
  const int modes = !options.query.empty() + !options.batch.empty() + !options.at.empty() + !options.atWorld.empty();
  if (modes != 1) UsageError("give one of an ADDRESS, --batch, --at or --at-world");
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  MapReading how;
  how.shown = Shown::errorsOnly;
  how.encoding.warnOfUtf8 = false;
  std::optional<StreetMap> loaded = LoadMap(options.map, options.mapInfo, how);
  if (!loaded) return 1;
  if (loaded->addresses.empty()) {
    PrintError(options.map + ": the map has no address records (build it with streetmap build -a)");
    return 1;
  }
  const AddressIndex index(*loaded, *codePage);
  // A map can have address records and still give no ranges, so this is tested apart from the
  // check above.
  if (index.RangeCount() == 0) {
    PrintError(options.map + ": no segment of the map has address information");
    return 1;
  }
  MapGeoreference georeference;
  if (!ReadMapGeoreference(options.map, georeference)) return 1;
  Context c;
  c.map = &*loaded;
  c.index = &index;
  c.json = options.json;
  if (georeference.transform || georeference.wkt) {
    // A coordinate system without a placement still turns world output on, using the transform's
    // default values.
    c.world = georeference.transform ? *georeference.transform : GeoTransform{};
    if (georeference.wkt) c.worldName = WktName(*georeference.wkt);
  }
  // Must come before the dispatch below, where both reverse paths dereference c.world.
  if (!options.atWorld.empty() && !c.world) {
    PrintError(options.map + ": --at-world needs the map's georeference (" + georeference.wldPath + ")");
    return 1;
  }
  if (!options.batch.empty()) return RunBatch(c, options.batch, false, false, options.zip);
  // The "-" tests must precede the single-point ones, or RunReverse would try to parse "-" as a
  // point and refuse it.
  if (options.at == "-") return RunBatch(c, "-", true, false, options.zip);
  if (options.atWorld == "-") return RunBatch(c, "-", true, true, options.zip);
  if (!options.at.empty()) return RunReverse(c, options.at, false);
  if (!options.atWorld.empty()) return RunReverse(c, options.atWorld, true);
  return RunForward(c, options);
}

}  // namespace

void SetUpLocateCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<LocateOptions>();
  command->add_option("MAP", options->map, "a street file or a street text file with address information")
      ->required()
      ->type_name("");
  // Not marked as required, unlike MAP, because --batch, --at or --at-world can take its place.
  // RunLocate checks that one of them is given.
  command->add_option("ADDRESS", options->query, "the address to find: number, suffix, street (\"1234 MAIN ST\")")
      ->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_option("--zip", options->zip, "only the segments of this zip code")->type_name("ZIP");
  command->add_option("--batch", options->batch, "one address a line from FILE (- for standard input), one row each")
      ->type_name("FILE");
  command->add_option("--at", options->at, "the address nearest the point X,Y in map units (- : points from standard input)")
      ->type_name("X,Y");
  command->add_option("--at-world", options->atWorld,
                      "the same for a point in the world's system of the map's georeference files")
      ->type_name("X,Y");
  command->add_flag("--json", options->json, "write JSON (one object a line in a batch) instead of text or CSV");
  AddEncodingOption(*command, options->encoding);
  command->callback([options, &status] { status = RunLocate(*options); });
}

}  // namespace streetmap
