// Names along curved streets as a user draws them: a town of roads made of
// many short segments in metres (a ring road, winding lanes, a long
// avenue), drawn by streetmap draw, and the same drawing made in-process
// to read where each name went.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "streetmap/draw/map_drawing.h"
#include "streetmap/draw_fixture.h"
#include "streetmap/streetmap_fixture.h"
#include "support/png_pixels.h"

namespace street_test {
namespace {

using streetmap::LabelOutcome;
using streetmap::LabelPlacement;
using streetmap::Point;

constexpr double kPi = 3.14159265358979323846;
constexpr char kTitle[] = "Kvarnby, vägkarta";

struct Street {
  std::string name;
  std::string classToken;
  std::vector<Point> points;  // metres east and north of the town's south-west corner
};

// The town: Ringvägen, 96 segments of 98 m round a circle of 1500 m;
// Drottninggatan, 250 segments of 25 m west to east through it, bowing
// 300 m north; three lanes of 100 segments winding 80 m either side of
// their line every 800 m, one of them north to south; and Kort gränd,
// 60 m, shorter than its name at any scale the town is drawn.
std::vector<Street> Town() {
  std::vector<Street> town;
  Street ring{"Ringvägen", "2", {}};
  for (int k = 0; k <= 96; ++k) {
    const double a = 2 * kPi * k / 96;
    ring.points.push_back({4000 + 1500 * std::cos(a), 4000 + 1500 * std::sin(a)});
  }
  town.push_back(ring);
  Street avenue{"Drottninggatan", "3", {}};
  for (int k = 0; k <= 250; ++k) avenue.points.push_back({600 + 25.0 * k, 4000 + 300 * std::sin(kPi * k / 250)});
  town.push_back(avenue);
  const struct {
    const char* name;
    double across;
    bool northSouth;
  } lanes[] = {{"Åsgränd", 1000, false}, {"Rue de l'Église", 7000, false}, {"Mjölnarstigen", 7400, true}};
  for (const auto& lane : lanes) {
    Street s{lane.name, "7", {}};
    for (int k = 0; k <= 100; ++k) {
      const double along = 1200 + 50.0 * k, off = lane.across + 80 * std::sin(2 * kPi * along / 800);
      s.points.push_back(lane.northSouth ? Point{off, 8000 - along} : Point{along, off});
    }
    town.push_back(s);
  }
  town.push_back(Street{"Kort gränd", "7", {{200, 200}, {260, 200}}});
  return town;
}

// The town as street text, one line a segment, the street's later
// segments with the ditto name.
std::string StreetText(const std::vector<Street>& town) {
  std::string text;
  for (const Street& s : town) {
    for (std::size_t k = 1; k < s.points.size(); ++k) {
      text += std::to_string(std::lround(s.points[k - 1].x)) + " " + std::to_string(std::lround(s.points[k - 1].y)) +
              " " + std::to_string(std::lround(s.points[k].x)) + " " + std::to_string(std::lround(s.points[k].y)) +
              " " + s.classToken + " " + (k == 1 ? s.name : "\"") + "\n";
    }
  }
  return text;
}

class CurvedLabelsTest : public StreetmapTest {};

TEST_F(CurvedLabelsTest, EveryCurvedStreetLongerThanItsNameCarriesItUprightAndClearOfTheOthers) {
  const std::vector<Street> town = Town();
  const std::string text = StreetText(town);
  dir_.Write("town.txt", text);
  dir_.Write("mapinfo.txt", std::string(kTitle) + "\n1.25\n-3000 3000\n0.31\n27.5\n55 30 25\n");
  const CommandResult run =
      Streetmap({"draw", "town.txt", "-i", "mapinfo.txt", "--encoding", "UTF-8", "-o", "town.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The same drawing in-process, for where the names went.
  const streetmap::StreetMap map = MapOfStreetText(text);
  streetmap::MapTexts texts;
  texts.title = kTitle;
  for (int i = 0; i <= map.names->lastName; ++i) texts.names.push_back(map.names->entries[i]);
  streetmap::Drawing drawing;
  std::string error;
  ASSERT_TRUE(streetmap::DrawMap(map, texts, {}, streetmap::PictureFormat::recording, streetmap::DrawOptions{}, drawing,
                                 error))
      << error;
  Pixels pixels;
  ASSERT_TRUE(ReadPng(dir_.Read("town.png"), pixels, error)) << error;
  ASSERT_EQ(pixels.width, drawing.frame.width);
  ASSERT_EQ(pixels.height, drawing.frame.height);

  // Each street's length in the picture, from its points.
  std::map<std::string, double> lengthOf;
  for (const Street& s : town) {
    for (std::size_t k = 1; k < s.points.size(); ++k) {
      const Point a = drawing.frame.ToPicture(std::lround(s.points[k - 1].x), std::lround(s.points[k - 1].y));
      const Point b = drawing.frame.ToPicture(std::lround(s.points[k].x), std::lround(s.points[k].y));
      lengthOf[s.name] += std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  // The labels' names, by the segment under each: the town's streets are
  // its lines in order.
  std::vector<std::string> streetOf;
  for (const Street& s : town) streetOf.insert(streetOf.end(), s.points.size() - 1, s.name);
  auto nameOf = [&](const LabelPlacement& label) {
    return label.segment >= 0 && label.segment < int(streetOf.size()) ? streetOf[label.segment] : std::string();
  };
  std::map<std::string, int> placedOf;
  std::map<std::string, double> widthOf;
  std::vector<const LabelPlacement*> placed;
  int bending = 0;
  for (const LabelPlacement& label : drawing.labels) {
    const std::string name = nameOf(label);
    ASSERT_FALSE(name.empty()) << "a label on segment " << label.segment;
    EXPECT_NEAR(label.stretchLength, lengthOf[name], 1e-6) << name;
    widthOf[name] = label.width;
    if (label.outcome != LabelOutcome::placed) continue;
    ++placedOf[name];
    placed.push_back(&label);
    bending += !label.glyphs.empty();
    // Upright: every letter within 10 degrees of reading left to right.
    EXPECT_GE(std::cos(label.angle), -1e-12) << name;
    for (const streetmap::PlacedGlyph& g : label.glyphs) EXPECT_LE(std::fabs(g.angle), 100 * kPi / 180) << name;
  }
  for (const Street& s : town) {
    ASSERT_EQ(widthOf.count(s.name), 1u) << s.name;
    if (lengthOf[s.name] > widthOf[s.name]) {
      EXPECT_GE(placedOf[s.name], 1) << s.name << " " << lengthOf[s.name] << " px";
    } else {
      EXPECT_EQ(placedOf[s.name], 0) << s.name;
    }
  }
  EXPECT_EQ(placedOf["Kort gränd"], 0);
  EXPECT_GE(placedOf["Drottninggatan"], 2);
  EXPECT_GE(placedOf["Ringvägen"], 2);
  EXPECT_GE(bending, 3);

  // None over another, nor over the title band or the legend: with no
  // scale bar, the legend's one row of two classes is 34 pixels high.
  const double legendTop = drawing.frame.height - (streetmap::kLegendRowHeight + 2 * streetmap::kLegendPadding);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(streetmap::LabelsOverlap(*placed[i], *placed[j]));
    for (const streetmap::TextBox& box : placed[i]->boxes) {
      const streetmap::Box bounds = box.Bounds();
      EXPECT_GE(bounds.yMin, streetmap::kTitleBandHeight);
      EXPECT_LE(bounds.yMax, legendTop);
    }
  }

  // The letters are painted where they were placed: dark text within a
  // letter's box about each letter of the ring road's names.
  for (const LabelPlacement* label : placed) {
    if (label->glyphs.empty()) continue;
    for (const streetmap::TextBox& box : label->boxes) {
      int dark = 0;
      for (int y = int(box.centre.y) - 3; y <= int(box.centre.y) + 3; ++y)
        for (int x = int(box.centre.x) - 3; x <= int(box.centre.x) + 3; ++x) dark += pixels.At(x, y).red < 100;
      if (box.width > 4) {
        EXPECT_GT(dark, 0) << nameOf(*label) << " at " << box.centre.x << "," << box.centre.y;
      }
    }
  }
}

TEST_F(CurvedLabelsTest, TheSpacingSetsHowOftenALongStreetCarriesItsName) {
  dir_.Write("town.txt", StreetText(Town()));
  for (const char* spacing : {"49", "20001", "ten"}) {
    const CommandResult run =
        Streetmap({"draw", "town.txt", "--encoding", "UTF-8", "--label-spacing", spacing, "-o", "town.png"});
    EXPECT_EQ(run.status, 2) << spacing;
    EXPECT_NE(run.err.find("--label-spacing"), std::string::npos) << run.err;
  }
  const streetmap::StreetMap map = MapOfStreetText(StreetText(Town()));
  streetmap::MapTexts texts;
  for (int i = 0; i <= map.names->lastName; ++i) texts.names.push_back(map.names->entries[i]);
  std::vector<int> counts;
  for (double spacing : {300.0, 150.0}) {
    streetmap::DrawOptions options;
    options.labelSpacing = spacing;
    streetmap::Drawing drawing;
    std::string error;
    ASSERT_TRUE(streetmap::DrawMap(map, texts, {}, streetmap::PictureFormat::recording, options, drawing, error));
    int placed = 0;
    for (const LabelPlacement& label : drawing.labels) placed += label.outcome == LabelOutcome::placed;
    counts.push_back(placed);
  }
  EXPECT_GT(counts[1], counts[0] * 3 / 2);
  const CommandResult run =
      Streetmap({"draw", "town.txt", "--encoding", "UTF-8", "--label-spacing", "150", "-o", "town.png"});
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace street_test
