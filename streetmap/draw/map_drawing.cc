#include "streetmap/draw/map_drawing.h"

#include "streetmap/draw/scale_bar.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

// Fontconfig keeps the fonts it has matched in caches that live as long as
// the process and are never freed; the leak checker of sanitizer builds is
// told so, and still reports every other leak. These hooks serve the
// programs that link the drawing in (tests, fuzz targets); streetmap
// itself has its own in commands/draw.cc.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace streetmap {
namespace {

constexpr char kFontFamily[] = "DejaVu Sans";
constexpr double kTitleSize = 18.0;
constexpr double kLegendTextSize = 11.0;
constexpr double kAddressTextSize = 9.0;
constexpr double kSwatchLength = 28.0;
constexpr double kLegendGap = 14.0;

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Text set with pango in one font, with metrics that do not depend on the
// output, so that every format places the same labels.
class TextSetter {
 public:
  explicit TextSetter(cairo_t* cr) : layout_(pango_cairo_create_layout(cr)) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout_);
    font_ = pango_font_description_from_string(kFontFamily);
  }
  ~TextSetter() {
    for (Layouts* layouts : {&shapedNames_, &letters_})
      for (auto& [key, shaped] : *layouts) g_object_unref(shaped.layout);
    pango_font_description_free(font_);
    g_object_unref(layout_);
  }
  TextSetter(const TextSetter&) = delete;
  TextSetter& operator=(const TextSetter&) = delete;

  TextExtent Measure(const std::string& text, double size, bool bold = false, int maxWidth = 0) {
    Set(text, size, bold, maxWidth);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return TextExtent{logical.width / static_cast<double>(PANGO_SCALE),
                      logical.height / static_cast<double>(PANGO_SCALE)};
  }
  // Draws the text last measured with its top left corner at the current point.
  void Show(cairo_t* cr) { pango_cairo_show_layout(cr, layout_); }

  // A label's text, shaped once for each size it is set in: its letters
  // are the layout's clusters, which hold whole graphemes.
  const ShapedText& Shape(const std::string& text, double size) {
    Shaped& shaped = LayoutOf(shapedNames_, text, size);
    if (shaped.text.height > 0 || shaped.text.letters.size() > 0) return shaped.text;
    const char* bytes = pango_layout_get_text(shaped.layout);
    const int length = static_cast<int>(std::strlen(bytes));
    std::vector<std::pair<int, double>> clusters;  // byte index, advance
    PangoLayoutIter* iter = pango_layout_get_iter(shaped.layout);
    do {
      if (pango_layout_iter_get_run_readonly(iter) == nullptr) continue;  // the end of the line
      PangoRectangle logical;
      pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
      clusters.emplace_back(pango_layout_iter_get_index(iter), logical.width / static_cast<double>(PANGO_SCALE));
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    std::sort(clusters.begin(), clusters.end());
    for (std::size_t k = 0; k < clusters.size(); ++k) {
      const int end = k + 1 < clusters.size() ? clusters[k + 1].first : length;
      shaped.text.letters.emplace_back(bytes + clusters[k].first, end - clusters[k].first);
      shaped.text.advances.push_back(clusters[k].second);
    }
    PangoRectangle logical;
    pango_layout_get_extents(shaped.layout, nullptr, &logical);
    shaped.text.height = logical.height / static_cast<double>(PANGO_SCALE);
    shaped.text.baseline = pango_layout_get_baseline(shaped.layout) / static_cast<double>(PANGO_SCALE);
    return shaped.text;
  }
  // Draws a text shaped by Shape, or one of its letters, with its top left
  // corner at the current point; or only a halo of the background's colour
  // for it, drawn under all the letters of a label.
  void ShowShaped(cairo_t* cr, const std::string& text, double size, bool letter, bool halo) {
    PangoLayout* layout = LayoutOf(letter ? letters_ : shapedNames_, text, size, letter).layout;
    if (!halo) {
      pango_cairo_show_layout(cr, layout);
      return;
    }
    pango_cairo_layout_path(cr, layout);
    SetColour(cr, kBackgroundColour, 0.8);
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }

 private:
  void Set(const std::string& text, double size, bool bold, int maxWidth) {
    pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
    pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, font_);
    pango_layout_set_width(layout_, maxWidth > 0 ? maxWidth * PANGO_SCALE : -1);
    pango_layout_set_ellipsize(layout_, maxWidth > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    const std::string shown = Printable(text);
    pango_layout_set_text(layout_, shown.data(), static_cast<int>(shown.size()));
  }
  // Control characters (C0, DEL, C1) as U+FFFD, which the font has, rather
  // than as boxes of hex digits.
  static std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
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
  struct Shaped {
    PangoLayout* layout = nullptr;
    ShapedText text;
  };
  using Layouts = std::map<std::pair<std::string, double>, Shaped>;
  // The layout of `text` at `size`, made on first use; a letter's text is
  // already printable.
  Shaped& LayoutOf(Layouts& layouts, const std::string& text, double size, bool printable = false) {
    auto [found, added] = layouts.try_emplace({text, size});
    if (added) {
      found->second.layout = pango_layout_new(pango_layout_get_context(layout_));
      pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
      pango_font_description_set_weight(font_, PANGO_WEIGHT_NORMAL);
      pango_layout_set_font_description(found->second.layout, font_);
      const std::string shown = printable ? text : Printable(text);
      pango_layout_set_text(found->second.layout, shown.data(), static_cast<int>(shown.size()));
    }
    return found->second;
  }
  PangoLayout* layout_;
  PangoFontDescription* font_;
  Layouts shapedNames_;
  Layouts letters_;
};

// No larger than the text set in any font: the printable ASCII characters
// at 0.15 of the size each (a narrow letter of a condensed font, less any
// kerning), the others at nothing; a line at least as tall as the size.
TextExtent LeastExtent(const std::string& text, double size) {
  int printable = 0;
  for (char c : text) printable += c > ' ' && c < 127;
  return TextExtent{0.15 * size * printable, size};
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

int SegmentCountOf(const StreetMap& map) {
  if (!map.segments) return 0;
  return std::clamp(map.segments->lastSegment + 1, 0, street::kSegmentCapacity);
}

Box BoundingBox(const StreetMap& map) {
  Box box;
  const int count = SegmentCountOf(map);
  for (int i = 0; i < count; ++i) {
    const street::StreetSegment& s = map.segments->records[i];
    box.Add(Point{double(s.coord1), double(s.coord2)});
    box.Add(Point{double(s.coord3), double(s.coord4)});
  }
  return box;
}

struct LegendEntry {
  bool isFault = false;
  int classNumber = 0;
  MapFaultKind fault = MapFaultKind::zeroLength;
  std::string text;
  double textWidth = 0;
  double x = 0, y = 0;  // top left corner of its row cell
  bool isScaleBar = false;
  double barLength = 0;  // pixels, once the frame is known
};

const char* FaultLegendText(MapFaultKind kind) {
  switch (kind) {
    case MapFaultKind::zeroLength: return "zero-length segment";
    case MapFaultKind::duplicate: return "duplicate segment";
    case MapFaultKind::danglingEnd: return "end point that meets nothing";
    case MapFaultKind::repeatedName: return "repeated name";
  }
  return "";
}

bool FaultIsDrawn(MapFaultKind kind) { return kind != MapFaultKind::repeatedName; }

// The segments of a fault, checked against the map, so that a stale list
// cannot reach past the table.
bool FaultInMap(const MapFault& fault, int count) { return fault.segment >= 0 && fault.segment < count; }

void DrawFaultMark(cairo_t* cr, MapFaultKind kind, Point a, Point b, double width) {
  switch (kind) {
    case MapFaultKind::zeroLength:
      cairo_new_path(cr);
      cairo_arc(cr, a.x, a.y, 7.0, 0, 2 * M_PI);
      SetColour(cr, kFaultColour);
      cairo_set_line_width(cr, 2.0);
      cairo_stroke(cr);
      break;
    case MapFaultKind::duplicate:
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      SetColour(cr, kFaultColour, 0.6);
      cairo_set_line_width(cr, width + 4.0);
      cairo_stroke(cr);
      break;
    case MapFaultKind::danglingEnd:
      cairo_new_path(cr);
      cairo_arc(cr, a.x, a.y, 3.5, 0, 2 * M_PI);
      SetColour(cr, kFaultColour);
      cairo_fill(cr);
      break;
    case MapFaultKind::repeatedName:
      break;
  }
}

class Painter {
 public:
  Painter(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
          const DrawOptions& options)
      : map_(map), texts_(texts), faults_(faults), options_(options), count_(SegmentCountOf(map)) {}

  // Works out the frame and the legend; `measuring` is any context.
  void Lay(cairo_t* measuring, MapFrame& frame);
  void Paint(cairo_t* cr, const MapFrame& frame, std::vector<LabelPlacement>& labels);

 private:
  Point At(const MapFrame& frame, int i, int end) const {
    const street::StreetSegment& s = map_.segments->records[i];
    return end == 1 ? frame.ToPicture(s.coord1, s.coord2) : frame.ToPicture(s.coord3, s.coord4);
  }
  const std::string* NameOf(int i) const {
    const int index = map_.segments->records[i].nameIndex;
    if (!map_.names || index < 0 || index > map_.names->lastName) return nullptr;
    if (static_cast<std::size_t>(index) >= texts_.names.size()) return nullptr;
    return &texts_.names[index];
  }
  void PaintSegments(cairo_t* cr, const MapFrame& frame);
  void PaintLabels(cairo_t* cr, TextSetter& text, const MapFrame& frame, std::vector<LabelPlacement>& labels);
  void PaintAddresses(cairo_t* cr, TextSetter& text, const MapFrame& frame);
  void PaintLegend(cairo_t* cr, TextSetter& text);
  void PaintMarks(cairo_t* cr, TextSetter& text, const MapFrame& frame);

  const StreetMap& map_;
  const MapTexts& texts_;
  const std::vector<MapFault>& faults_;
  const DrawOptions& options_;
  const int count_;
  std::string title_;
  std::vector<LegendEntry> legend_;
  int titleBand_ = 0;
  int legendTop_ = 0;
};

void Painter::Lay(cairo_t* measuring, MapFrame& frame) {
  TextSetter text(measuring);
  title_ = TrimRight(texts_.title);
  while (!title_.empty() && title_.front() == ' ') title_.erase(title_.begin());
  titleBand_ = title_.empty() ? 0 : kTitleBandHeight;

  bool inUse[kClassCount] = {};
  for (int i = 0; i < count_; ++i) inUse[street::ClassNumber(map_.segments->records[i].classBits)] = true;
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
  std::vector<std::pair<double, int>> cells;
  for (LegendEntry& entry : legend_) {
    entry.textWidth = text.Measure(entry.text, kLegendTextSize).width;
    const double cell = (entry.isScaleBar ? kScaleBarMaxLength : kSwatchLength) + 6 + entry.textWidth + kLegendGap;
    if (x + cell > rowWidth && x > 0) {
      ++rows;
      x = 0;
    }
    entry.x = kMargin + x;
    entry.y = rows - 1;  // row index for now
    x += cell;
  }
  const int legendBand = rows > 0 ? rows * kLegendRowHeight + 2 * kLegendPadding : 0;

  const Box box = BoundingBox(map_);
  const double mapWidth = box.Width();
  const double mapHeight = box.Height();
  const double areaWidth = std::max(1, width - 2 * kMargin);
  double areaHeight;
  int height;
  if (options_.height > 0) {
    height = std::min(options_.height, kMaxPictureSide);
    areaHeight = std::max(1, height - titleBand_ - legendBand - 2 * kMargin);
  } else {
    areaHeight = mapWidth > 0 ? areaWidth * mapHeight / mapWidth : (mapHeight > 0 ? areaWidth : 1);
    areaHeight = std::clamp(std::round(areaHeight), 1.0, double(kMaxPictureSide));
    height = std::min(kMaxPictureSide, titleBand_ + 2 * kMargin + int(areaHeight) + legendBand);
    areaHeight = std::max(1, height - titleBand_ - legendBand - 2 * kMargin);
  }
  double scale = 0;
  if (mapWidth > 0) scale = areaWidth / mapWidth;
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
    entry.y = legendTop_ + entry.y * kLegendRowHeight;
    if (entry.isScaleBar) {
      const ScaleBar bar = ChooseScaleBar(options_.metresPerMapUnit / scale);
      entry.text = bar.label;
      entry.barLength = bar.length;
    }
  }
}

void Painter::PaintSegments(cairo_t* cr, const MapFrame& frame) {
  // Least important classes first, so that the main streets lie on top.
  std::map<int, std::vector<int>, std::greater<int>> byRank;
  for (int i = 0; i < count_; ++i) {
    byRank[ClassRank(street::ClassNumber(map_.segments->records[i].classBits))].push_back(i);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Each class's casing just under its own line, so that a lower class
  // crosses a higher one whole, outline and all.
  for (const auto& [rank, members] : byRank) {
    const ClassStyle& style = options_.style.ForClass(street::ClassNumber(map_.segments->records[members[0]].classBits));
    cairo_new_path(cr);
    for (int i : members) {
      const Point a = At(frame, i, 1), b = At(frame, i, 2);
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
    }
    if (style.casingWidth > 0) {
      SetColour(cr, style.casing);
      cairo_set_line_width(cr, style.width + 2 * style.casingWidth);
      cairo_stroke_preserve(cr);
    }
    SetColour(cr, style.colour);
    cairo_set_line_width(cr, style.width);
    cairo_stroke(cr);
  }
  if (!options_.check) return;
  for (const MapFault& fault : faults_) {
    if (!FaultInMap(fault, count_) || !FaultIsDrawn(fault.kind)) continue;
    const int c = street::ClassNumber(map_.segments->records[fault.segment].classBits);
    const Point a = At(frame, fault.segment, fault.kind == MapFaultKind::danglingEnd && fault.end == 2 ? 2 : 1);
    const Point b = At(frame, fault.segment, 2);
    DrawFaultMark(cr, fault.kind, a, b, options_.style.ForClass(c).width);
  }
}

void Painter::PaintLabels(cairo_t* cr, TextSetter& text, const MapFrame& frame,
                          std::vector<LabelPlacement>& labels) {
  std::vector<LabelSegment> segments;
  std::vector<std::string> names;
  std::unordered_map<std::string, int> idOf;
  for (int i = 0; i < count_; ++i) {
    const std::string* name = NameOf(i);
    if (name == nullptr) continue;
    std::string shown = TrimRight(*name);
    if (shown.empty()) continue;
    auto [found, added] = idOf.emplace(shown, static_cast<int>(names.size()));
    if (added) names.push_back(shown);
    const street::StreetSegment& s = map_.segments->records[i];
    const Point a = At(frame, i, 1), b = At(frame, i, 2);
    segments.push_back(LabelSegment{i, found->second, street::ClassNumber(s.classBits), s.coord1, s.coord2,
                                    s.coord3, s.coord4, a.x, a.y, b.x, b.y});
  }
  LabelRules rules;
  rules.spacing = options_.labelSpacing;
  rules.picture = Box{0, 0, double(frame.width), double(frame.height), false};
  if (titleBand_ > 0) rules.keepClear.push_back(Box{0, 0, double(frame.width), double(titleBand_), false});
  if (!legend_.empty())
    rules.keepClear.push_back(Box{0, double(legendTop_ - kLegendPadding), double(frame.width), double(frame.height), false});
  labels = PlaceLabels(
      segments, names, [this](int c) { return options_.style.ForClass(c).labelSize; },
      [&](const std::string& shown, double size) { return text.Shape(shown, size); }, rules,
      [](const std::string& shown, double size) { return LeastExtent(shown, size); });
  for (const LabelPlacement& label : labels) {
    if (label.outcome != LabelOutcome::placed) continue;
    const ShapedText& shaped = text.Shape(names[label.nameId], label.size);
    if (!label.glyphs.empty()) {
      for (bool halo : {true, false}) {
        for (const PlacedGlyph& glyph : label.glyphs) {
          cairo_save(cr);
          cairo_translate(cr, glyph.origin.x, glyph.origin.y);
          cairo_rotate(cr, glyph.angle);
          cairo_move_to(cr, 0, -shaped.baseline);
          SetColour(cr, kTextColour);
          text.ShowShaped(cr, glyph.text, label.size, true, halo);
          cairo_restore(cr);
        }
      }
      continue;
    }
    cairo_save(cr);
    cairo_translate(cr, label.centre.x, label.centre.y);
    cairo_rotate(cr, label.angle);
    cairo_rectangle(cr, -label.width / 2, -label.height / 2, label.width, label.height);
    SetColour(cr, kBackgroundColour, 0.7);
    cairo_fill(cr);
    cairo_move_to(cr, -shaped.Width() / 2, -shaped.height / 2);
    SetColour(cr, kTextColour);
    text.ShowShaped(cr, names[label.nameId], label.size, false, false);
    cairo_restore(cr);
  }
}

void Painter::PaintAddresses(cairo_t* cr, TextSetter& text, const MapFrame& frame) {
  if (texts_.addressEnds.size() < static_cast<std::size_t>(count_)) return;
  constexpr double kFromEnd = 4.0;  // pixels between the end point and its text
  for (int i = 0; i < count_; ++i) {
    const Point a = At(frame, i, 1), b = At(frame, i, 2);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double lineWidth = options_.style.ForClass(street::ClassNumber(map_.segments->records[i].classBits)).width;
    for (int end = 1; end <= 2; ++end) {
      const std::string& shown = end == 1 ? texts_.addressEnds[i].first : texts_.addressEnds[i].second;
      if (shown.empty()) continue;
      const TextExtent extent = text.Measure(shown, kAddressTextSize);
      // Along the segment from its end inwards, on its upper side, in the
      // half of the segment that belongs to this end, or not at all.
      if (extent.width + kFromEnd > length / 2) continue;
      const Point here = end == 1 ? a : b, there = end == 1 ? b : a;
      const double ux = (there.x - here.x) / length, uy = (there.y - here.y) / length;
      const bool forwards = ux > 0 || (ux == 0 && uy < 0);  // reads from the end inwards
      const double along = forwards ? kFromEnd : kFromEnd + extent.width;
      double angle = std::atan2(uy, ux);
      if (!forwards) angle += M_PI;
      cairo_save(cr);
      cairo_translate(cr, here.x + ux * along, here.y + uy * along);
      cairo_rotate(cr, angle);
      cairo_move_to(cr, 0, -lineWidth / 2 - 1 - extent.height);
      SetColour(cr, Colour{80, 80, 80});
      text.Show(cr);
      cairo_restore(cr);
    }
  }
}

// Each mark a red dot ringed in white, its text beside it on a white
// band, so that it reads over any street.
void Painter::PaintMarks(cairo_t* cr, TextSetter& text, const MapFrame& frame) {
  constexpr double kDotRadius = 5.0;
  constexpr Colour kMarkColour{200, 20, 20};
  for (const MapMark& mark : options_.marks) {
    const Point p = frame.ToPicture(mark.at.x, mark.at.y);
    cairo_new_path(cr);
    cairo_arc(cr, p.x, p.y, kDotRadius, 0, 2 * M_PI);
    SetColour(cr, kMarkColour);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, kBackgroundColour);
    cairo_stroke(cr);
    if (mark.text.empty()) continue;
    const TextExtent extent = text.Measure(mark.text, kLegendTextSize, true);
    // To the left of the dot where the right would leave the picture.
    double left = p.x + kDotRadius + 3;
    if (left + extent.width > frame.width) left = p.x - kDotRadius - 3 - extent.width;
    const double top = p.y - extent.height / 2;
    cairo_rectangle(cr, left - 2, top, extent.width + 4, extent.height);
    SetColour(cr, kBackgroundColour, 0.8);
    cairo_fill(cr);
    cairo_move_to(cr, left, top);
    SetColour(cr, kMarkColour);
    text.Show(cr);
  }
}

// A bar of the entry's length with a tick at either end, and its length
// after it.
void PaintScaleBar(cairo_t* cr, TextSetter& text, const LegendEntry& entry) {
  if (entry.text.empty()) return;
  const double middle = entry.y + kLegendRowHeight / 2.0;
  SetColour(cr, kTextColour);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, 3.0);
  cairo_move_to(cr, entry.x, middle);
  cairo_line_to(cr, entry.x + entry.barLength, middle);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.5);
  for (double x : {entry.x + 0.75, entry.x + entry.barLength - 0.75}) {
    cairo_move_to(cr, x, middle - 5);
    cairo_line_to(cr, x, middle + 5);
  }
  cairo_stroke(cr);
  const TextExtent extent = text.Measure(entry.text, kLegendTextSize);
  cairo_move_to(cr, entry.x + entry.barLength + 6, middle - extent.height / 2);
  text.Show(cr);
}

void Painter::PaintLegend(cairo_t* cr, TextSetter& text) {
  for (const LegendEntry& entry : legend_) {
    const double middle = entry.y + kLegendRowHeight / 2.0;
    const Point a{entry.x, middle}, b{entry.x + kSwatchLength, middle};
    if (entry.isScaleBar) {
      PaintScaleBar(cr, text, entry);
      continue;
    }
    if (entry.isFault) {
      const Point centre{(a.x + b.x) / 2, middle};
      DrawFaultMark(cr, entry.fault, entry.fault == MapFaultKind::duplicate ? a : centre, b, 2.0);
    } else {
      const ClassStyle& style = options_.style.ForClass(entry.classNumber);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      const double width = std::min(style.width, 8.0);
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      if (style.casingWidth > 0) {
        SetColour(cr, style.casing);
        cairo_set_line_width(cr, width + 2 * style.casingWidth);
        cairo_stroke_preserve(cr);
      }
      SetColour(cr, style.colour);
      cairo_set_line_width(cr, width);
      cairo_stroke(cr);
    }
    const TextExtent extent = text.Measure(entry.text, kLegendTextSize);
    cairo_move_to(cr, entry.x + kSwatchLength + 6, middle - extent.height / 2);
    SetColour(cr, kTextColour);
    text.Show(cr);
  }
}

void Painter::Paint(cairo_t* cr, const MapFrame& frame, std::vector<LabelPlacement>& labels) {
  TextSetter text(cr);
  SetColour(cr, kBackgroundColour);
  cairo_paint(cr);
  PaintSegments(cr, frame);
  if (options_.addresses) PaintAddresses(cr, text, frame);
  if (options_.labels) PaintLabels(cr, text, frame, labels);
  PaintMarks(cr, text, frame);
  if (!title_.empty()) {
    const int maxWidth = std::max(1, frame.width - 2 * kMargin);
    const TextExtent extent = text.Measure(title_, kTitleSize, true, maxWidth);
    cairo_move_to(cr, (frame.width - extent.width) / 2, (kTitleBandHeight - extent.height) / 2 + 4);
    SetColour(cr, kTextColour);
    text.Show(cr);
  }
  PaintLegend(cr, text);
}

bool Finish(cairo_t* cr, cairo_surface_t* surface, std::string& error) {
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    cairo_surface_destroy(surface);
    return false;
  }
  return true;
}

}  // namespace

bool DrawMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error) {
  drawing = Drawing{};
  Painter painter(map, texts, faults, options);
  {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    painter.Lay(cr, drawing.frame);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  const int width = drawing.frame.width, height = drawing.frame.height;
  if (format == PictureFormat::png && int64_t{width} * height > kMaxPixels) {
    error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is too large (at most " + std::to_string(kMaxPixels) + " pixels; give a smaller --width or --height)";
    return false;
  }
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PictureFormat::png:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      break;
    case PictureFormat::svg:
      surface = cairo_svg_surface_create_for_stream(AppendBytes, &drawing.bytes, width, height);
      cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
      break;
    case PictureFormat::pdf:
      surface = cairo_pdf_surface_create_for_stream(AppendBytes, &drawing.bytes, width, height);
      break;
    case PictureFormat::recording: {
      const cairo_rectangle_t extents{0, 0, double(width), double(height)};
      surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
      break;
    }
  }
  cairo_t* cr = cairo_create(surface);
  painter.Paint(cr, drawing.frame, drawing.labels);
  if (format == PictureFormat::png) {
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendBytes, &drawing.bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
      error = cairo_status_to_string(status);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      return false;
    }
  }
  if (!Finish(cr, surface, error)) return false;
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace streetmap
