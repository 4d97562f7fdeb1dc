/*
 * Turns one or more maps into calls on an abstract canvas, so that the output formats share one
 * layout and one painting order. The constructor numbers the usable segments of all parts in one
 * run, and the later steps address a segment by that number. Lay must come first: it measures the
 * texts and settles the frame, the title band and the legend rows, which Paint then reads back
 * from the painter's fields. Paint draws from the background upwards, and what comes later covers
 * what came before. Text widths come from the measurer, not from the canvas, so positions do not
 * depend on the format.
 */
#include "streetmap/draw/map_painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "streetmap/draw/scale_bar.h"
#include "streetmap/draw/svg_canvas.h"

namespace streetmap {
namespace {

constexpr double kTitleSize = 18.0;
constexpr double kLegendTextSize = 11.0;
constexpr double kAddressTextSize = 9.0;
constexpr double kSwatchLength = 28.0;
constexpr double kLegendGap = 14.0;
constexpr double kLabelBackgroundAlpha = 0.7;
constexpr double kMarkBackgroundAlpha = 0.8;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

// No larger than the text set in any font: the printable ASCII characters
// at 0.15 of the size each (a narrow letter of a condensed font, less any
// kerning), the others at nothing; a line at least as tall as the size.
TextExtent LeastExtent(const std::string& text, double size) {
  // Bytes of multi-byte characters must not count: where char is signed they are negative and fail
  // the first test, where it is unsigned they are above 127 and fail the second. "Main St" at size
  // 10 has six counted letters and gives 0.15 * 10 * 6 = 9 pixels by 10.
  int printable = 0;
  for (char c : text) printable += c > ' ' && c < 127;
  return TextExtent{0.15 * size * printable, size};
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Around every part's end points and outlines.
Box BoundingBox(const std::vector<MapPart>& parts) {
  Box box;
  for (const MapPart& part : parts) {
    for (Point p : part.ends) box.Add(p);
    if (!part.outline.empty) {
      box.Add(Point{part.outline.xMin, part.outline.yMin});
      box.Add(Point{part.outline.xMax, part.outline.yMax});
    }
  }
  return box;
}

const char* FaultLegendText(MapFaultKind kind) {
  switch (kind) {
    case MapFaultKind::zeroLength: return "zero-length segment";
    case MapFaultKind::duplicate: return "duplicate segment";
    case MapFaultKind::danglingEnd: return "end point that meets nothing";
    case MapFaultKind::repeatedName: return "repeated name";
  }
  // Reached only for a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new kind is left out.
  return "";
}

// A repeated name belongs to no point or line on the map, so it gets neither a mark nor a legend
// entry.
bool FaultIsDrawn(MapFaultKind kind) { return kind != MapFaultKind::repeatedName; }

// The segments of a fault, checked against the map, so that a stale list
// cannot reach past the table.
bool FaultInMap(const MapFault& fault, int count) { return fault.segment >= 0 && fault.segment < count; }

// Only a duplicate uses `b` and `width`; the other marks sit at `a`, so the caller has to pass the
// end or centre that is meant as `a`.
void PaintFaultMark(Canvas& canvas, MapFaultKind kind, Point a, Point b, double width, LineCap cap) {
  switch (kind) {
    case MapFaultKind::zeroLength:
      canvas.StrokeCircle(a, 7.0, Stroke{kFaultColour, 2.0, 1.0, cap});
      break;
    case MapFaultKind::duplicate:
      // Two pixels wider than the street on either side and translucent: a street 4 wide gets a
      // band of 8 with the street's colour still showing through.
      canvas.StrokeLines({{a, b}}, Stroke{kFaultColour, width + 4.0, 0.6, cap});
      break;
    case MapFaultKind::danglingEnd:
      canvas.FillCircle(a, 3.5, kFaultColour);
      break;
    case MapFaultKind::repeatedName:
      break;
  }
}

}  // namespace

// `lastSegment` is the index of the last record, so -1 means an empty table. The clamp keeps a
// count read from a damaged map inside the records array.
int SegmentCountOf(const StreetMap& map) {
  if (!map.segments) return 0;
  return std::clamp(map.segments->lastSegment + 1, 0, street::kSegmentCapacity);
}

// Makes text fit for the measurer and the canvas: each control character is replaced by one fixed
// three-byte character, the rest is copied byte for byte. The result can be longer than the input,
// so byte offsets into one do not hold for the other.
std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The controls U+0080 to U+009F are two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F. Both are
    // consumed together, or the second would be left behind as a stray byte.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      out += "\xEF\xBF\xBD";
      if (c1) ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Returns the text unchanged when it fits, else the longest beginning that fits together with the
// ellipsis, found by halving. This relies on a longer beginning never being narrower. When not
// even the ellipsis fits it is returned all the same, so the result can be wider than `maxWidth`.
std::string FitText(TextMeasurer& measurer, const std::string& text, double size, bool bold, double maxWidth) {
  if (measurer.Measure(text, size, bold).width <= maxWidth) return text;
  std::vector<std::size_t> cuts;  // character boundaries
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; cutting only before other bytes keeps
    // characters whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  std::size_t low = 0, high = cuts.size();  // cuts[low - 1] fits; cuts[high] does not, if any
  while (low < high) {
    // Rounded up, because `low` is set to `middle`: rounded down, low 2 and high 3 would try 2 for
    // ever. For "Main" the cuts are 0, 1, 2, 3; the first try is "M" with the ellipsis, and if
    // that fits the next is "Ma".
    const std::size_t middle = (low + high + 1) / 2;
    if (measurer.Measure(text.substr(0, cuts[middle - 1]) + kEllipsis, size, bold).width <= maxWidth) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return (low == 0 ? std::string() : text.substr(0, cuts[low - 1])) + kEllipsis;
}

// Wraps a single map as the one part that the painter expects, with its coordinates taken as they
// are and the resolution left at 1. The part points at `map` and `texts`, which must outlive it.
std::vector<MapPart> PartsOfMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults) {
  std::vector<MapPart> parts(1);
  MapPart& part = parts[0];
  part.map = &map;
  part.texts = &texts;
  part.faults = faults;
  const int count = SegmentCountOf(map);
  part.ends.reserve(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    const street::StreetSegment& s = map.segments->records[i];
    part.ends.push_back(Point{double(s.coord1), double(s.coord2)});
    part.ends.push_back(Point{double(s.coord3), double(s.coord4)});
  }
  return parts;
}

// The canvas is made after Lay because it needs the picture's size, and the bytes are taken after
// Paint because they hold what was painted. Whatever `drawing` held before is discarded.
void DrawSvgPicture(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
                    TextMeasurer& measurer, const std::string& fontFamily, Drawing& drawing) {
  drawing = Drawing{};
  MapPainter painter(parts, title, options, measurer);
  painter.Lay(drawing.frame);
  SvgCanvas canvas(drawing.frame.width, drawing.frame.height, fontFamily);
  painter.Paint(canvas, drawing.frame, drawing.labels);
  drawing.bytes = canvas.Finish();
}

MapPainter::MapPainter(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
                       TextMeasurer& measurer)
    : parts_(parts), givenTitle_(title), options_(options), measurer_(measurer), box_(BoundingBox(parts)) {
  double finest = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const MapPart& part = parts[p];
    if (part.map == nullptr) continue;
    // Only the segments with both end points placed.
    const int count = std::min(SegmentCountOf(*part.map), static_cast<int>(part.ends.size() / 2));
    // Faults are renumbered from their part to the painter's run: with 10 segments in the first
    // part, fault segment 3 of the second becomes 13. This has to happen before `count_` grows by
    // this part's own segments.
    for (const MapFault& fault : part.faults) {
      if (!FaultInMap(fault, count)) continue;
      MapFault counted = fault;
      counted.segment += count_;
      faults_.push_back(counted);
    }
    for (int i = 0; i < count; ++i) placed_.push_back(Placed{static_cast<int>(p), i});
    count_ += count;
    // The finest resolution wins, so that end points one unit apart in the most detailed map stay
    // apart for the labels. A resolution of zero says nothing and is passed over.
    const double resolution = std::abs(part.resolution);
    if (resolution > 0 && (finest == 0 || resolution < finest)) finest = resolution;
  }
  // A single map's own coordinates stay as they are (its extent is at most
  // 65535 units).
  const double side = std::max(box_.Width(), box_.Height());
  // The second term keeps label coordinates within 0 to 65535 however far the parts spread: a side
  // of 131070 needs a step of at least 2, even when the finest resolution is 0.5.
  labelStep_ = std::max(finest > 0 ? finest : 1.0, side / 65535);
}

// `i` must be from 0 up to below `count_`. The segment table is then there, since a map without
// one counts no segments.
const street::StreetSegment& MapPainter::Record(int i) const {
  return parts_[placed_[i].part].map->segments->records[placed_[i].index];
}

// `end` is 1 or 2, as in the map's records: end 2 of a part's segment 3 is at index 2 * 3 + 2 - 1
// = 7.
Point MapPainter::Placement(int i, int end) const {
  return parts_[placed_[i].part].ends[2 * placed_[i].index + end - 1];
}

Point MapPainter::At(const MapFrame& frame, int i, int end) const {
  const Point p = Placement(i, end);
  return frame.ToPicture(p.x, p.y);
}

// Null when the segment has no usable name: no name table, an index past the last entry, or no
// converted text for it. `lastName` is itself a valid index. The pointer leads into the caller's
// texts and is not owned.
const std::string* MapPainter::NameOf(int i) const {
  const MapPart& part = parts_[placed_[i].part];
  const int index = Record(i).nameIndex;
  if (!part.map->names || index < 0 || index > part.map->names->lastName) return nullptr;
  if (part.texts == nullptr || static_cast<std::size_t>(index) >= part.texts->names.size()) return nullptr;
  return &part.texts->names[index];
}

const std::pair<std::string, std::string>* MapPainter::AddressEndsOf(int i) const {
  const MapPart& part = parts_[placed_[i].part];
  // A list shorter than the segment table is ignored as a whole, which also covers the empty list
  // of a map without addresses.
  if (part.texts == nullptr || part.texts->addressEnds.size() < static_cast<std::size_t>(SegmentCountOf(*part.map))) {
    return nullptr;
  }
  return &part.texts->addressEnds[placed_[i].index];
}

// Snaps a placed point to whole label steps from the box's corner. Ends that the caller placed at
// the same point get equal integers, and by these the label placer tells which segments meet, also
// across parts.
std::pair<int, int> MapPainter::LabelPoint(Point p) const {
  return {static_cast<int>(std::llround((p.x - box_.xMin) / labelStep_)),
          static_cast<int>(std::llround((p.y - box_.yMin) / labelStep_))};
}

// Works from the outside in: the title and legend take their bands first, the map gets the height
// that is left, and the scale follows from that. Run it once per painter, since it appends to
// `legend_` without emptying it.
void MapPainter::Lay(MapFrame& frame) {
  title_ = TrimRight(givenTitle_);
  while (!title_.empty() && title_.front() == ' ') title_.erase(title_.begin());
  titleBand_ = title_.empty() ? 0 : kTitleBandHeight;

  bool inUse[kClassCount] = {};
  // The class number indexes the array directly, so it has to be below `kClassCount`.
  for (int i = 0; i < count_; ++i) inUse[street::ClassNumber(Record(i).classBits)] = true;
  for (int c = 0; c < kClassCount; ++c) {
    if (!inUse[c]) continue;
    const std::string& name = options_.style.ForClass(c).name;
    legend_.push_back(LegendEntry{false, c, MapFaultKind::zeroLength, name.empty() ? "class " + std::to_string(c) : name});
  }
  if (options_.check) {
    for (MapFaultKind kind : {MapFaultKind::zeroLength, MapFaultKind::duplicate, MapFaultKind::danglingEnd}) {
      const bool present = std::any_of(faults_.begin(), faults_.end(), [&](const MapFault& f) {
        return f.kind == kind && FaultInMap(f, count_);
      });
      if (present) legend_.push_back(LegendEntry{true, 0, kind, FaultLegendText(kind)});
    }
  }
  if (options_.metresPerMapUnit > 0) {
    // Its text and length wait for the frame; the cell is kept for the longest.
    LegendEntry bar{false, 0, MapFaultKind::zeroLength, "5000 km"};
    bar.isScaleBar = true;
    legend_.push_back(bar);
  }
  const int width = std::clamp(options_.width, 1, kMaxPictureSide);
  const double rowWidth = std::max(1, width - 2 * kMargin);
  int rows = 0;
  double x = rowWidth;  // forces a first row
  for (LegendEntry& entry : legend_) {
    entry.textWidth = measurer_.Measure(PrintableText(entry.text), kLegendTextSize, false).width;
    const double cell = (entry.isScaleBar ? kScaleBarMaxLength : kSwatchLength) + 6 + entry.textWidth + kLegendGap;
    // An entry wider than a whole row stays at x = 0 instead of opening one blank row after
    // another. At a width of 1600 a row has 1552 pixels: cells of 108 fit 14 times (1512), and the
    // fifteenth would end at 1620 and starts a new row.
    if (x + cell > rowWidth && x > 0) {
      ++rows;
      x = 0;
    }
    entry.x = kMargin + x;
    entry.y = rows - 1;  // row index for now
    x += cell;
  }
  const int legendBand = rows > 0 ? rows * kLegendRowHeight + 2 * kLegendPadding : 0;

  const Box& box = box_;
  const double mapWidth = box.Width();
  const double mapHeight = box.Height();
  const double areaWidth = std::max(1, width - 2 * kMargin);
  double areaHeight;
  int height;
  if (options_.height > 0) {
    height = std::min(options_.height, kMaxPictureSide);
    areaHeight = std::max(1, height - titleBand_ - legendBand - 2 * kMargin);
  } else {
    // Without a given height the area takes the map's proportions. A map with no width but some
    // height gets a square area, a map that is a single point gets one pixel.
    areaHeight = mapWidth > 0 ? areaWidth * mapHeight / mapWidth : (mapHeight > 0 ? areaWidth : 1);
    areaHeight = std::clamp(std::round(areaHeight), 1.0, double(kMaxPictureSide));
    height = std::min(kMaxPictureSide, titleBand_ + 2 * kMargin + int(areaHeight) + legendBand);
    // Worked out again from the final height, which may have been capped. Uncapped, a map of 4000
    // x 2000 at width 1600 gets an area of 1552 x 776; with a title and one legend row the picture
    // is 36 + 48 + 776 + 34 = 894 high.
    areaHeight = std::max(1, height - titleBand_ - legendBand - 2 * kMargin);
  }
  double scale = 0;
  if (mapWidth > 0) scale = areaWidth / mapWidth;
  // The smaller scale wins, so the whole map fits both ways. A side without extent has no say,
  // which also avoids dividing by zero; a single point is drawn at scale 1.
  if (mapHeight > 0) scale = scale > 0 ? std::min(scale, areaHeight / mapHeight) : areaHeight / mapHeight;
  if (scale <= 0) scale = 1;

  frame.width = width;
  frame.height = height;
  frame.scale = scale;
  frame.centreX = kMargin + areaWidth / 2;
  frame.centreY = titleBand_ + kMargin + areaHeight / 2;
  const Point mapCentre = box.Centre();
  frame.mapCentreX = mapCentre.x;
  frame.mapCentreY = mapCentre.y;
  frame.yDown = options_.yDown;

  legendTop_ = height - legendBand + kLegendPadding;
  for (LegendEntry& entry : legend_) {
    // Until here `y` held the row index; from now on it is the row's top in pixels.
    entry.y = legendTop_ + entry.y * kLegendRowHeight;
    if (entry.isScaleBar) {
      // Metres per map unit over pixels per map unit gives metres per pixel, known only now that
      // the scale is. The new text replaces the one that was measured to reserve the cell.
      const ScaleBar bar = ChooseScaleBar(options_.metresPerMapUnit / scale);
      entry.text = bar.label;
      entry.barLength = bar.length;
    }
  }
}

void MapPainter::PaintSegments(Canvas& canvas, const MapFrame& frame) {
  // Least important classes first, so that the main streets lie on top.
  std::map<int, std::vector<int>, std::greater<int>> byRank;
  for (int i = 0; i < count_; ++i) {
    byRank[ClassRank(street::ClassNumber(Record(i).classBits))].push_back(i);
  }
  // Each class's casing just under its own line, so that a lower class
  // crosses a higher one whole, outline and all.
  std::vector<Polyline> lines;
  for (const auto& [rank, members] : byRank) {
    // The first member's style serves the whole group, which relies on each class having a rank of
    // its own.
    const ClassStyle& style = options_.style.ForClass(street::ClassNumber(Record(members[0]).classBits));
    lines.clear();
    for (int i : members) lines.push_back(Polyline{At(frame, i, 1), At(frame, i, 2)});
    if (style.casingWidth > 0) {
      // The casing widens the line on both sides: a line of 4 with a casing of 1 is stroked 6
      // wide, then covered by its own 4.
      canvas.StrokeLines(lines, Stroke{style.casing, style.width + 2 * style.casingWidth});
    }
    canvas.StrokeLines(lines, Stroke{style.colour, style.width});
  }
  if (!options_.check) return;
  for (const MapFault& fault : faults_) {
    if (!FaultInMap(fault, count_) || !FaultIsDrawn(fault.kind)) continue;
    const int c = street::ClassNumber(Record(fault.segment).classBits);
    // Only a dangling end can sit at the segment's second end; the other marks start from the
    // first.
    const Point a = At(frame, fault.segment, fault.kind == MapFaultKind::danglingEnd && fault.end == 2 ? 2 : 1);
    const Point b = At(frame, fault.segment, 2);
    PaintFaultMark(canvas, fault.kind, a, b, options_.style.ForClass(c).width, LineCap::round);
  }
}

// Collects the named segments of all parts, has them placed in one go and paints those that found
// room. `labels` keeps the ones left out too, with their outcome, and its segment numbers are the
// painter's, not a single map's.
void MapPainter::PaintLabels(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels) {
  std::vector<LabelSegment> segments;
  std::vector<std::string> names;  // printable
  std::unordered_map<std::string, int> idOf;
  for (int i = 0; i < count_; ++i) {
    const std::string* name = NameOf(i);
    if (name == nullptr) continue;
    std::string shown = TrimRight(*name);
    if (shown.empty()) continue;
    // Ids go by the trimmed name, so the same street in two parts gets one id and can form one
    // path. The id is the index in `names`, which must therefore grow exactly when an id is added.
    auto [found, added] = idOf.emplace(shown, static_cast<int>(names.size()));
    if (added) names.push_back(PrintableText(shown));
    const street::StreetSegment& s = Record(i);
    const Point a = At(frame, i, 1), b = At(frame, i, 2);
    const auto [x1, y1] = LabelPoint(Placement(i, 1));
    const auto [x2, y2] = LabelPoint(Placement(i, 2));
    segments.push_back(LabelSegment{i, found->second, street::ClassNumber(s.classBits), x1, y1, x2, y2, a.x, a.y,
                                    b.x, b.y});
  }
  // Each name shaped once at each size, for placing and for painting.
  std::map<std::pair<int, double>, ShapedText> shapedOf;
  // The returned reference stays valid while other names are shaped, because a std::map does not
  // move its entries.
  auto shape = [&](int id, double size) -> const ShapedText& {
    auto [found, added] = shapedOf.try_emplace(std::pair<int, double>{id, size});
    if (added) found->second = measurer_.Shape(names[id], size);
    return found->second;
  };
  // The placer hands back the text, not its id. Two names that differ only in replaced characters
  // share one printable text; emplace keeps the first id, and its shaping is right for both.
  std::unordered_map<std::string, int> idOfShown;
  for (std::size_t id = 0; id < names.size(); ++id) idOfShown.emplace(names[id], static_cast<int>(id));
  LabelRules rules;
  rules.spacing = options_.labelSpacing;
  rules.picture = Box{0, 0, double(frame.width), double(frame.height), false};
  // The title and the legend are painted after the labels, so their bands are closed to labels
  // here or they would be painted over them.
  if (titleBand_ > 0) rules.keepClear.push_back(Box{0, 0, double(frame.width), double(titleBand_), false});
  if (!legend_.empty())
    rules.keepClear.push_back(Box{0, double(legendTop_ - kLegendPadding), double(frame.width), double(frame.height), false});
  labels = PlaceLabels(
      segments, names, [this](int c) { return options_.style.ForClass(c).labelSize; },
      [&](const std::string& shown, double size) { return shape(idOfShown.at(shown), size); }, rules,
      [](const std::string& shown, double size) { return LeastExtent(shown, size); });
  for (const LabelPlacement& label : labels) {
    if (label.outcome != LabelOutcome::placed) continue;
    if (!label.glyphs.empty()) {
      // Under the letters, each letter's box.
      for (const TextBox& box : label.boxes) {
        canvas.FillRectangle(Placing{box.centre, box.angle, Point{-box.width / 2, -box.height / 2}}, box.width,
                             box.height, kBackgroundColour, kLabelBackgroundAlpha);
      }
      canvas.Glyphs(label.glyphs, label.size, kTextColour);
      continue;
    }
    // Normally found in the cache from the placing. Background and text are both centred on the
    // label's centre, so they stay aligned even if the box and the shaped text differ in size.
    const ShapedText& shaped = shape(label.nameId, label.size);
    canvas.FillRectangle(Placing{label.centre, label.angle, Point{-label.width / 2, -label.height / 2}}, label.width,
                         label.height, kBackgroundColour, kLabelBackgroundAlpha);
    canvas.Text(TextRun{names[label.nameId], label.size, false, kTextColour,
                        Placing{label.centre, label.angle, Point{-shaped.Width() / 2, -shaped.height / 2}},
                        shaped.baseline});
  }
}

void MapPainter::PaintAddresses(Canvas& canvas, const MapFrame& frame) {
  constexpr double kFromEnd = 4.0;  // pixels between the end point and its text
  constexpr Colour kAddressColour{80, 80, 80};
  for (int i = 0; i < count_; ++i) {
    const std::pair<std::string, std::string>* addressEnds = AddressEndsOf(i);
    if (addressEnds == nullptr) continue;
    const Point a = At(frame, i, 1), b = At(frame, i, 2);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double lineWidth = options_.style.ForClass(street::ClassNumber(Record(i).classBits)).width;
    for (int end = 1; end <= 2; ++end) {
      const std::string shown = PrintableText(end == 1 ? addressEnds->first : addressEnds->second);
      if (shown.empty()) continue;
      const TextMetrics metrics = measurer_.Measure(shown, kAddressTextSize, false);
      // Along the segment from its end inwards, on its upper side, in the
      // half of the segment that belongs to this end, or not at all.
      if (metrics.width + kFromEnd > length / 2) continue;
      const Point here = end == 1 ? a : b, there = end == 1 ? b : a;
      // A segment of no length never gets here, since the room test above has skipped it; the
      // division is safe only after that test.
      const double ux = (there.x - here.x) / length, uy = (there.y - here.y) / length;
      // True when text running inwards from this end would read left to right, or upwards on a
      // vertical segment, as y grows downwards.
      const bool forwards = ux > 0 || (ux == 0 && uy < 0);  // reads from the end inwards
      // Turned round, the text starts at its inner end and runs back towards the end point: 20
      // pixels wide, it starts 24 in and stops 4 short of the end.
      const double along = forwards ? kFromEnd : kFromEnd + metrics.width;
      double angle = std::atan2(uy, ux);
      if (!forwards) angle += M_PI;
      canvas.Text(TextRun{shown, kAddressTextSize, false, kAddressColour,
                          Placing{Point{here.x + ux * along, here.y + uy * along}, angle,
                                  Point{0, -lineWidth / 2 - 1 - metrics.height}},
                          metrics.baseline});
    }
  }
}

// The outlines as a thin grey dashed frame over the streets. An edge that
// two tiles share is drawn once (twice, the dashes of the two would run
// out of step and look a solid line where the other edges are dashed):
// the edges on one line are merged where they overlap or meet, and each
// line lies on a pixel's middle, so that it is one pixel wide.
void MapPainter::PaintOutlines(Canvas& canvas, const MapFrame& frame) {
  constexpr Colour kOutlineColour{110, 110, 130};
  // Along each picture row (horizontal edges) or column (vertical), the
  // spans of the edges on it.
  std::map<double, std::vector<std::pair<double, double>>> rows, columns;
  // The snapped value is also the key of the maps below, so edges that fall in the same pixel,
  // such as 100.2 and 100.9, both become 100.5 and are merged as one line.
  auto crisp = [](double v) { return std::floor(v) + 0.5; };
  for (const MapPart& part : parts_) {
    if (part.outline.empty) continue;
    const Point a = frame.ToPicture(part.outline.xMin, part.outline.yMin);
    const Point b = frame.ToPicture(part.outline.xMax, part.outline.yMax);
    // Sorted after the conversion, since the picture's y runs against the map's unless `yDown` is
    // set.
    const double left = crisp(std::min(a.x, b.x)), right = crisp(std::max(a.x, b.x));
    const double top = crisp(std::min(a.y, b.y)), bottom = crisp(std::max(a.y, b.y));
    rows[top].emplace_back(left, right);
    rows[bottom].emplace_back(left, right);
    columns[left].emplace_back(top, bottom);
    columns[right].emplace_back(top, bottom);
  }
  std::vector<Polyline> lines;
  auto merge = [&](auto& spans, bool horizontal) {
    for (auto& entry : spans) {
      const double at = entry.first;
      auto& list = entry.second;
      // In order of their starts the spans can be merged in one pass: 10 to 50, 50 to 90 and 120
      // to 150 become 10 to 90 and 120 to 150.
      std::sort(list.begin(), list.end());
      std::pair<double, double> run = list.front();
      auto add = [&] {
        lines.push_back(horizontal ? Polyline{Point{run.first, at}, Point{run.second, at}}
                                   : Polyline{Point{at, run.first}, Point{at, run.second}});
      };
      for (const auto& span : list) {
        if (span.first <= run.second) {
          run.second = std::max(run.second, span.second);
        } else {
          add();
          run = span;
        }
      }
      // The last run is still open when the spans end; without this call each line would lose it.
      add();
    }
  };
  merge(rows, true);
  merge(columns, false);
  if (lines.empty()) return;
  Stroke stroke{kOutlineColour, 1.0, 1.0, LineCap::butt};
  stroke.dash = 6.0;
  stroke.gap = 4.0;
  canvas.StrokeLines(lines, stroke);
}

// Each mark a red dot ringed in white, its text beside it on a white
// band, so that it reads over any street.
void MapPainter::PaintMarks(Canvas& canvas, const MapFrame& frame) {
  constexpr double kDotRadius = 5.0;
  constexpr Colour kMarkColour{200, 20, 20};
  for (const MapMark& mark : options_.marks) {
    const Point p = frame.ToPicture(mark.at.x, mark.at.y);
    canvas.FillCircle(p, kDotRadius, kMarkColour);
    canvas.StrokeCircle(p, kDotRadius, Stroke{kBackgroundColour, 1.5});
    if (mark.text.empty()) continue;
    const std::string shown = PrintableText(mark.text);
    const TextMetrics metrics = measurer_.Measure(shown, kLegendTextSize, true);
    // To the left of the dot where the right would leave the picture.
    double left = p.x + kDotRadius + 3;
    // In a picture 1600 wide, a dot at 1580 with text of 40 would reach 1628, so the text starts
    // at 1580 - 8 - 40 = 1532 instead.
    if (left + metrics.width > frame.width) left = p.x - kDotRadius - 3 - metrics.width;
    const double top = p.y - metrics.height / 2;
    canvas.FillRectangle(Upright(Point{left - 2, top}), metrics.width + 4, metrics.height, kBackgroundColour,
                         kMarkBackgroundAlpha);
    canvas.Text(TextRun{shown, kLegendTextSize, true, kMarkColour, Upright(Point{left, top}), metrics.baseline});
  }
}

// A bar of the entry's length with a tick at either end, and its length
// after it.
void MapPainter::PaintScaleBar(Canvas& canvas, const LegendEntry& entry) {
  if (entry.text.empty()) return;
  const double middle = entry.y + kLegendRowHeight / 2.0;
  // Butt ends keep the bar at its true length; round ones would add half the stroke's width at
  // either end.
  canvas.StrokeLines({{Point{entry.x, middle}, Point{entry.x + entry.barLength, middle}}},
                     Stroke{kTextColour, 3.0, 1.0, LineCap::butt});
  std::vector<Polyline> ticks;
  // Set in by half the tick's width of 1.5, so that the ticks' outer edges are flush with the ends
  // of the bar.
  for (double x : {entry.x + 0.75, entry.x + entry.barLength - 0.75}) {
    ticks.push_back(Polyline{Point{x, middle - 5}, Point{x, middle + 5}});
  }
  canvas.StrokeLines(ticks, Stroke{kTextColour, 1.5, 1.0, LineCap::butt});
  const std::string shown = PrintableText(entry.text);
  const TextMetrics metrics = measurer_.Measure(shown, kLegendTextSize, false);
  canvas.Text(TextRun{shown, kLegendTextSize, false, kTextColour,
                      Upright(Point{entry.x + entry.barLength + 6, middle - metrics.height / 2}), metrics.baseline});
}

void MapPainter::PaintLegend(Canvas& canvas) {
  for (const LegendEntry& entry : legend_) {
    const double middle = entry.y + kLegendRowHeight / 2.0;
    const Point a{entry.x, middle}, b{entry.x + kSwatchLength, middle};
    if (entry.isScaleBar) {
      PaintScaleBar(canvas, entry);
      continue;
    }
    if (entry.isFault) {
      const Point centre{(a.x + b.x) / 2, middle};
      // A duplicate's sample runs along the swatch from `a` to `b`; the other samples are drawn
      // around a single point and go in its middle.
      PaintFaultMark(canvas, entry.fault, entry.fault == MapFaultKind::duplicate ? a : centre, b, 2.0, LineCap::butt);
    } else {
      const ClassStyle& style = options_.style.ForClass(entry.classNumber);
      // Wide streets are drawn thinner here, so that the swatch stays within its row of 18 pixels;
      // the casing still comes on top of the 8.
      const double width = std::min(style.width, 8.0);
      if (style.casingWidth > 0) {
        canvas.StrokeLines({{a, b}}, Stroke{style.casing, width + 2 * style.casingWidth, 1.0, LineCap::butt});
      }
      canvas.StrokeLines({{a, b}}, Stroke{style.colour, width, 1.0, LineCap::butt});
    }
    const std::string shown = PrintableText(entry.text);
    const TextMetrics metrics = measurer_.Measure(shown, kLegendTextSize, false);
    canvas.Text(TextRun{shown, kLegendTextSize, false, kTextColour,
                        Upright(Point{entry.x + kSwatchLength + 6, middle - metrics.height / 2}), metrics.baseline});
  }
}

// Needs the frame that Lay filled in, and the title band and legend it left behind. Marks come
// after labels so that no street name hides them; with labels switched off, `labels` is left as it
// was passed.
void MapPainter::Paint(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels) {
  canvas.FillBackground(kBackgroundColour);
  PaintSegments(canvas, frame);
  PaintOutlines(canvas, frame);
  if (options_.addresses) PaintAddresses(canvas, frame);
  if (options_.labels) PaintLabels(canvas, frame, labels);
  PaintMarks(canvas, frame);
  if (!title_.empty()) {
    const double maxWidth = std::max(1, frame.width - 2 * kMargin);
    // Control characters are replaced before fitting, so that the width tested is that of the text
    // drawn. The result is measured again because a shortened title has to be centred by its new
    // width.
    const std::string shown = measurer_.Fit(PrintableText(title_), kTitleSize, true, maxWidth);
    const TextMetrics metrics = measurer_.Measure(shown, kTitleSize, true);
    canvas.Text(TextRun{shown, kTitleSize, true, kTextColour,
                        Upright(Point{(frame.width - metrics.width) / 2, (kTitleBandHeight - metrics.height) / 2 + 4}),
                        metrics.baseline});
  }
  PaintLegend(canvas);
}

}  // namespace streetmap
