// streetmap draw: the map as a picture (PNG, SVG, PDF) or a web page; a
// tile directory's tiles as one map in the world's system.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/address_record.h"
#include "common/text_utils.h"
#include "streetmap/io/code_page.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/map_georeference.h"
#include "streetmap/draw/draw_module.h"
#include "streetmap/draw/html_page.h"
#include "streetmap/draw/map_drawing.h"
#include "streetmap/check/map_faults.h"
#include "streetmap/draw/map_style.h"
#include "streetmap/draw/vector_module.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/io/output_file.h"
#include "streetmap/locate/address_index.h"
#include "streetmap/check/street_map.h"
#include "streetmap/tiles/tile_set.h"

// Fontconfig keeps the fonts it has matched in caches that live as long as
// the process and are never freed; the leak checker of sanitizer builds is
// told so, and still reports every other leak. (The drawing module, opened
// at run time, cannot tell the program's checker itself.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Without this the leak checker would list the suppressions it matched at exit, among the
// command's own messages on standard error.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace streetmap {
namespace {

struct DrawArguments {
  std::string map;
  std::string mapInfo;
  std::string output;
  std::string format;  // --format; empty: from the output's extension
  int width = 1600;
  int height = 0;
  bool yDown = false;
  std::string style;
  bool noLabels = false;
  int labelSpacing = static_cast<int>(kDefaultLabelSpacing);
  std::string encoding = kDefaultCodePage;
  bool encodingGiven = false;
  bool addresses = false;
  bool check = false;
  std::vector<std::string> marks;  // --mark, each an address
  std::string markFile;            // --mark-file, one address a line
  bool tiles = false;              // --tiles: each tile's extent outlined
};

// html is drawn as SVG first and then wrapped in a page. none means no format was recognised,
// which RunDraw turns into a usage error.
enum class OutputKind { png, svg, pdf, html, none };

// Serves both a path's extension and the value of --format, so neither may carry the dot. Only A
// to Z are lowered, by adding 32 ('P', 80, becomes 'p', 112), so the locale has no say and "PNG"
// works like "png".
OutputKind KindOfExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (extension == "png") return OutputKind::png;
  if (extension == "svg") return OutputKind::svg;
  if (extension == "pdf") return OutputKind::pdf;
  if (extension == "html" || extension == "htm") return OutputKind::html;
  return OutputKind::none;
}

// The last dot counts only when no slash follows it: "town.v2.svg" is an SVG, while "maps.d/town"
// has no extension. "-" has no dot either, so standard output needs --format.
OutputKind KindOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return OutputKind::none;
  return KindOfExtension(path.substr(dot + 1));
}

// The two flags are "needs a file" and "binary", in that order. CheckOutput refuses a terminal for
// the binary ones, PNG and PDF; the two text formats may go there. The default case is html, as
// none has been refused before this is called.
OutputFormat FormatOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::png: return {"a PNG picture", false, true};
    case OutputKind::pdf: return {"a PDF document", false, true};
    case OutputKind::svg: return {"an SVG picture", false, false};
    default: return {"a web page", false, false};
  }
}

int Fail(const std::string& message) {
  PrintError(message);
  return 1;
}

// Beside each end of a segment that has address information: its number
// and suffix.
std::string AddressEnd(int32_t number, const char (&suffix)[street::kSuffixSize], const CodePage& codePage) {
  std::string text = std::to_string(number);
  const std::string_view s = street::FieldText(suffix, sizeof suffix);
  // A suffix that is empty or starts with a dot counts as no suffix: 12 with "A" gives "12 A", 12
  // with "." gives "12".
  if (!s.empty() && s[0] != '.') text += " " + codePage.ToUtf8(s);
  return text;
}

// The places of the addresses to mark, each found one a mark with the
// address as its text; one that is not found is told and left out. False
// when the marks cannot be made (the file unread, a map without addresses).
bool FindMarks(const StreetMap& map, const CodePage& codePage, const DrawArguments& a, std::vector<MapMark>& marks) {
  std::vector<std::string> queries = a.marks;
  if (!a.markFile.empty()) {
    std::string bytes;
    if (!ReadInput(a.markFile, bytes)) return false;
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos) queries.push_back(line);
      start = end + 1;
    }
  }
  if (queries.empty()) return true;
  const AddressIndex index(map, codePage);
  if (index.RangeCount() == 0) {
    PrintError(a.map + ": no segment of the map has address information, so --mark finds nothing");
    return false;
  }
  for (const std::string& query : queries) {
    const LocateResult result = index.Locate(query);
    if (result.places.empty()) {
      PrintError("warning: --mark " + query + ": not found, not marked (streetmap locate tells why)");
      continue;
    }
    for (const Place& place : result.places) marks.push_back(MapMark{place.point, query});
  }
  return true;
}

// The texts of a map as the drawing takes them, in UTF-8.
MapTexts TextsOf(const StreetMap& map, const CodePage& codePage, bool addresses) {
  MapTexts texts;
  texts.title = codePage.ToUtf8(street::FieldText(map.info.title, sizeof map.info.title));
  for (int i = 0; i < map.NameCount(); ++i) {
    texts.names.push_back(codePage.ToUtf8(street::FieldText(map.names->entries[i], street::kNameEntrySize)));
  }
  if (addresses && map.addresses.size() >= static_cast<std::size_t>(map.SegmentCount())) {
    for (int i = 0; i < map.SegmentCount(); ++i) {
      const street::AddressRecord& r = map.addresses[i];
      if (!street::HoldsNoAddressInformation(r)) {
        texts.addressEnds.emplace_back(AddressEnd(r.firstAddress, r.firstSuffix, codePage),
                                       AddressEnd(r.secondAddress, r.secondSuffix, codePage));
      } else {
        texts.addressEnds.emplace_back();
      }
    }
  }
  return texts;
}

PictureFormat PictureFormatOf(OutputKind kind) {
  return kind == OutputKind::png ? PictureFormat::png : kind == OutputKind::pdf ? PictureFormat::pdf : PictureFormat::svg;
}

// The tiles of a directory as one map in the world's system: each tile's
// end points placed by its transform, and the two ends of a seam that meet
// (tile_seams.h) at one point, the earlier tile's, so that a street's runs
// in two tiles join for its label; with --check, the ends that meet are no
// faults. The title is the index's.
int DrawTiles(const DrawArguments& a, DrawOptions& options, OutputKind kind, const std::vector<std::string>& inputs,
              const CodePage& codePage) {
  if (!a.mapInfo.empty()) UsageError("--map-info: a tile directory's tiles are street files, which hold theirs");
  if (!a.marks.empty() || !a.markFile.empty()) UsageError("--mark and --mark-file take a street map, not a tile directory");
  TileSet set;
  std::string error;
  {
    // The style's diagnostics, then the tiles' as check tells them.
    DiagnosticPrinter printer(false, a.check ? Shown::all : Shown::errorsOnly);
    if (!a.style.empty()) {
      DiagnosticList report(printer.Sink());
      std::string styleBytes(OsmStyleTable());
      if (a.style != kOsmStyleName && !ReadInput(a.style, styleBytes)) return 1;
      options.style = ReadStyleTable(styleBytes, a.style, report);
      if (report.ErrorCount() > 0) return 1;
    }
    printer.Flush();
    DiagnosticList report;
    if (!ReadTileSet(a.map, set, report, error)) return Fail(error);
    const DiagnosticList told = TileSetDiagnostics(set, report.Items());
    for (const Diagnostic& item : told.Items()) printer.Print(item);
    if (report.ErrorCount() > 0) return 1;
  }
  if (!set.index.coordinateSystem.empty()) options.metresPerMapUnit = WktMetresPerUnit(set.index.coordinateSystem);

  std::vector<MapTexts> texts;
  texts.reserve(set.tiles.size());
  std::vector<MapPart> parts(set.tiles.size());
  for (std::size_t t = 0; t < set.tiles.size(); ++t) {
    const LoadedTile& tile = set.tiles[t];
    texts.push_back(TextsOf(tile.map, codePage, a.addresses));
    MapPart& part = parts[t];
    part.map = &tile.map;
    part.texts = &texts.back();
    part.resolution = tile.transform.scale;
    if (a.tiles) part.outline = tile.entry.extent;
    for (int i = 0; i < tile.map.SegmentCount(); ++i) {
      const street::StreetSegment& s = tile.map.segments->records[i];
      part.ends.push_back(tile.World(s.coord1, s.coord2));
      part.ends.push_back(tile.World(s.coord3, s.coord4));
    }
    if (a.check) part.faults = FindMapFaults(*tile.map.segments, *tile.map.names);
  }
  for (const SeamEnd& seam : FindSeamEnds(set)) {
    if (!seam.Meets()) continue;
    if (seam.neighbour < seam.tile) parts[seam.tile].ends[2 * seam.segment + seam.end - 1] = seam.metAt;
    std::vector<MapFault>& faults = parts[seam.tile].faults;
    std::erase_if(faults, [&](const MapFault& f) {
      return f.kind == MapFaultKind::danglingEnd && f.segment == seam.segment && f.end == seam.end;
    });
  }

  const PictureFormat format = PictureFormatOf(kind);
  Drawing drawing;
  // As for one map: SVG through the vector module where it can.
  const VectorModule* vectorModule = format == PictureFormat::svg ? LoadVectorModule(error) : nullptr;
  if (vectorModule == nullptr || !vectorModule->drawSvgParts(parts, set.index.title, options, drawing, error)) {
    const DrawModule* drawModule = LoadDrawModule(error);
    if (drawModule == nullptr || !drawModule->drawMaps(parts, set.index.title, format, options, drawing, error)) {
      return Fail(a.output + ": " + error);
    }
  }
  std::string out = std::move(drawing.bytes);
  if (kind == OutputKind::html) {
    std::vector<HoverSegment> hover;
    const auto toUtf8 = [&](std::string_view text) { return codePage.ToUtf8(text); };
    for (std::size_t t = 0; t < set.tiles.size(); ++t) {
      const StreetMap& map = set.tiles[t].map;
      for (int i = 0; i < map.SegmentCount(); ++i) {
        const Point p = parts[t].ends[2 * i], q = parts[t].ends[2 * i + 1];
        const double width = options.style.ForClass(street::ClassNumber(map.segments->records[i].classBits)).width;
        hover.push_back(HoverSegment{drawing.frame.ToPicture(p.x, p.y), drawing.frame.ToPicture(q.x, q.y),
                                     std::max(8.0, width + 4), set.tiles[t].path + ": " + SegmentLineText(map, i, toUtf8)});
      }
    }
    out = MakeHtmlPage(out, set.index.title, hover);
  }
  return WriteOutputs({{a.output, out}}, inputs) ? 0 : 1;
}

int RunDraw(const DrawArguments& a) {
  const OutputKind kind = a.format.empty() ? KindOf(a.output) : KindOfExtension(a.format);
  if (kind == OutputKind::none) {
    UsageError(a.format.empty() ? a.output + ": the output must end in .png, .svg, .pdf or .html, or --format names one"
                                : "--format " + a.format + ": not png, svg, pdf or html");
  }
  std::string error;
  std::unique_ptr<CodePage> codePage = OpenCodePage(a.encoding);

  std::vector<std::string> inputs = {a.map};
  if (!a.mapInfo.empty()) inputs.push_back(a.mapInfo);
  const bool builtInStyle = a.style == kOsmStyleName;
  if (!a.style.empty() && !builtInStyle) inputs.push_back(a.style);
  if (!a.markFile.empty()) inputs.push_back(a.markFile);
  // Refused before any work, so that a long drawing does not end in it.
  if (!CheckOutput(a.output, FormatOf(kind), inputs)) return 1;

  DrawOptions options;
  options.width = a.width;
  options.height = a.height;
  options.yDown = a.yDown;
  options.labels = !a.noLabels;
  options.labelSpacing = a.labelSpacing;
  options.addresses = a.addresses;
  options.check = a.check;
  if (IsTileSetPath(a.map)) return DrawTiles(a, options, kind, inputs, *codePage);
  if (a.tiles) UsageError("--tiles: " + a.map + " is not a tile directory");

  MapReading how;
  how.shown = a.check ? Shown::all : Shown::errorsOnly;
  // A street text's names are drawn from the code page named, as they stand.
  how.encoding.warnOfUtf8 = !a.encodingGiven;
  if (!a.style.empty()) {
    how.readBefore = [&](DiagnosticList& report) {
      std::string styleBytes(OsmStyleTable());
      if (!builtInStyle && !ReadInput(a.style, styleBytes)) return false;
      options.style = ReadStyleTable(styleBytes, a.style, report);
      return true;
    };
  }
  std::optional<StreetMap> loaded = LoadMap(a.map, a.mapInfo, how);
  if (!loaded) return 1;
  const StreetMap& map = *loaded;
  // A map in a system of lengths, as import leaves it, gets a scale bar.
  MapGeoreference georeference;
  if (!ReadMapGeoreference(a.map, georeference)) return 1;
  if (georeference.wkt) {
    const double unit = WktMetresPerUnit(*georeference.wkt);
    options.metresPerMapUnit = unit * (georeference.transform ? georeference.transform->scale : 1.0);
  }

  if (!FindMarks(map, *codePage, a, options.marks)) return 1;

  const MapTexts texts = TextsOf(map, *codePage, a.addresses);
  std::vector<MapFault> faults;
  if (a.check) faults = FindMapFaults(*map.segments, *map.names);

  const PictureFormat format = PictureFormatOf(kind);
  Drawing drawing;
  // SVG without cairo and pango where the vector module can; else, and for
  // the other formats, the drawing module.
  const VectorModule* vectorModule = format == PictureFormat::svg ? LoadVectorModule(error) : nullptr;
  if (vectorModule == nullptr || !vectorModule->drawSvg(map, texts, faults, options, drawing, error)) {
    const DrawModule* drawModule = LoadDrawModule(error);
    if (drawModule == nullptr || !drawModule->drawMap(map, texts, faults, format, options, drawing, error)) {
      return Fail(a.output + ": " + error);
    }
  }
  std::string out = std::move(drawing.bytes);
  if (kind == OutputKind::html) {
    std::vector<HoverSegment> hover;
    hover.reserve(map.SegmentCount());
    const auto toUtf8 = [&](std::string_view text) { return codePage->ToUtf8(text); };
    for (int i = 0; i < map.SegmentCount(); ++i) {
      const street::StreetSegment& s = map.segments->records[i];
      const double width = options.style.ForClass(street::ClassNumber(s.classBits)).width;
      hover.push_back(HoverSegment{drawing.frame.ToPicture(s.coord1, s.coord2),
                                   drawing.frame.ToPicture(s.coord3, s.coord4), std::max(8.0, width + 4),
                                   SegmentLineText(map, i, toUtf8)});
    }
    out = MakeHtmlPage(out, texts.title, hover);
  }
  return WriteOutputs({{a.output, out}}, inputs) ? 0 : 1;
}

}  // namespace

void SetUpDrawCommand(CLI::App* command, int& status) {
  auto arguments = std::make_shared<DrawArguments>();
  command->add_option("MAP", arguments->map, "street file, street text file, or tile directory (or its index.geojson)")
      ->required();
  AddMapInfoInput(*command, arguments->mapInfo);
  command->add_option("-o,--output", arguments->output,
                      "the picture, or - for standard output; its extension gives the format: .png .svg .pdf .html")
      ->required()
      ->type_name("OUT.png");
  command->add_option("-f,--format", arguments->format, "the format whatever the output's name: png, svg, pdf or html")
      ->type_name("FORMAT");
  command->add_option("--width", arguments->width, "width in pixels (points for PDF), default 1600")
      ->transform(WholeNumberFrom(16, kMaxPictureSide))
      ->type_name("N");
  command->add_option("--height", arguments->height, "height in pixels (points for PDF), default from the map's shape")
      ->transform(WholeNumberFrom(16, kMaxPictureSide))
      ->type_name("N");
  command->add_flag("--y-down", arguments->yDown, "y grows downwards, as on a screen (default: north up)");
  command->add_option("--style", arguments->style,
                      "style table: one line per class, CLASS #RRGGBB WIDTH or CLASS = NAME; "
                      "or osm, the names of the classes of import --class-map osm")
      ->type_name("FILE|osm");
  command->add_flag("--no-labels", arguments->noLabels, "leave out the street names");
  command->add_option("--label-spacing", arguments->labelSpacing,
                      "pixels of street for each repeat of its name, default 300")
      ->transform(WholeNumberFrom(kMinLabelSpacing, kMaxPictureSide))
      ->type_name("N");
  CLI::Option* encoding = AddEncodingOption(*command, arguments->encoding);
  command->add_flag("-a,--addresses", arguments->addresses, "the address range at each end of a segment");
  command->add_flag("--check", arguments->check,
                    "mark zero-length segments, duplicates and end points that meet nothing");
  command->add_flag("--tiles", arguments->tiles, "of a tile directory: outline each tile's extent");
  command->add_option("--mark", arguments->marks, "mark the place of an address (\"1234 MAIN ST\"); repeatable")
      ->type_name("ADDRESS")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--mark-file", arguments->markFile, "mark the place of each address in FILE, one a line")
      ->type_name("FILE");
  command->callback([arguments, encoding, &status] {
    arguments->encodingGiven = encoding->count() > 0;
    status = RunDraw(*arguments);
  });
}

}  // namespace streetmap
