// streetmap import --bbox, --snap and --simplify, run as a user runs them
// on a small road layer in UTM metres written here.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

class ImportShapingTest : public StreetmapTest {
 protected:
  struct Read {
    std::vector<std::array<int, 4>> segments;  // x1 y1 x2 y2
    std::vector<std::string> names;
  };
  Read ReadStreetFile(const std::string& name) {
    const ReadStreetFileResult file = ReadStreetFileBytes(dir_.Read(name));
    EXPECT_TRUE(file.loaded) << name;
    return Read{file.Coordinates(), file.names};
  }
};

std::string Coordinates(const std::vector<std::array<double, 2>>& points) {
  std::string text = "[";
  for (const auto& p : points) {
    char pair[64];
    std::snprintf(pair, sizeof pair, "%s[%.1f, %.2f]", text.size() > 1 ? ", " : "", p[0], p[1]);
    text += pair;
  }
  return text + "]";
}

std::string Road(int id, const std::string& name, const std::string& highway, const std::string& cls,
                 const std::vector<std::array<double, 2>>& points) {
  return R"({"type": "Feature", "id": )" + std::to_string(id) + R"(, "properties": {"name": ")" + name +
         R"(", "highway": ")" + highway + R"(", "class": ")" + cls +
         R"("}, "geometry": {"type": "LineString", "coordinates": )" + Coordinates(points) + "}}";
}

// Roads of the kind OpenStreetMap gives, in EPSG:32633 metres: many short
// vertices with a wobble of 0.1 m, a side road that stops 0.6 m short of
// the corner it should meet, and one 1.5 m short.
std::string RoadLayer() {
  std::vector<std::array<double, 2>> storgatan;  // east, wobbling north by 0.1 m
  for (int i = 0; i <= 10; ++i) storgatan.push_back({674000.0 + 10 * i, 6580000.0 + (i % 2) * 0.1});
  std::vector<std::array<double, 2>> kyrkvagen;  // north from Storgatan's vertex 6, then east
  for (int i = 0; i <= 10; ++i) kyrkvagen.push_back({674060.0 + (i % 2) * 0.1, 6580000.0 + 5 * i});
  for (int i = 1; i <= 10; ++i) kyrkvagen.push_back({674060.0 + 5 * i, 6580050.0 + (i % 2) * 0.1});
  const std::string features[] = {
      Road(1, "Storgatan", "secondary", "3a", storgatan),
      Road(2, "Kyrkvägen", "residential", "4", kyrkvagen),
      Road(3, "Åvägen", "residential", "5", {{674110.6, 6580050}, {674110.6, 6580070}, {674110.6, 6580090}}),
      Road(4, "Ringvägen", "tertiary", "5", {{674101.5, 6580000}, {674101.5, 6579980}}),
      Road(5, "Utanför", "track", "7", {{674000, 6580010}, {674010, 6580030}}),
      Road(6, "Norra vägen", "unclassified", "5", {{674200, 6580250}, {674200, 6580350}}),
      Road(7, "Torggränd", "pedestrian", "6", {{674250, 6580100}, {674250.2, 6580100.1}}),
  };
  std::string layer =
      R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32633"}}, "features": [)";
  for (const std::string& feature : features) layer += (layer.back() == '[' ? "" : ",\n") + feature;
  return layer + "]}";
}

// Map units are half metres from 674000 E, 6580000 N, so the tolerances of
// 2 and 1 map units are 1 m and 0.5 m on the ground.
constexpr char kPlacement[] = "674000,6580000,0.5";
constexpr char kBox[] = "674025,6579950,674300,6580300";

TEST_F(ImportShapingTest, BoxSnapAndSimplifyGiveTheRoadsAsFewSegmentsThatMeet) {
  dir_.Write("roads.geojson", RoadLayer());
  CommandResult result = Streetmap({"import", "roads.geojson", "-o", "roads.str", "--geotransform", kPlacement,
                                    "--bbox", kBox, "--snap", "2", "--simplify", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Åvägen's start moves 0.6 m onto Kyrkvägen's end; Ringvägen's 1.5 m
  // (3 units) is beyond 2 units.
  // Torggränd's two vertices round to one map point: a line of one vertex.
  EXPECT_EQ(result.err,
            "streetmap: snapped 1 end point within 2 map units\n"
            "streetmap: roads.geojson: skipped 1 empty or one-vertex line of 1 feature\n"
            "streetmap: the map's place on the earth is in roads.prj and roads.wld, which export, info and draw "
            "read beside roads.str\n");
  Read read = ReadStreetFile("roads.str");
  const std::vector<std::array<int, 4>> expected = {
      // Cut at x 674025 (unit 50) between vertices 2 and 3, kept where
      // Kyrkvägen starts (674060, unit 120), the wobble gone.
      {50, 0, 120, 0},
      {120, 0, 200, 0},
      // The corner stays, the wobble of either leg goes.
      {120, 0, 120, 100},
      {120, 100, 220, 100},
      // Snapped onto the corner's end; 674110.6 is unit 221.2.
      {220, 100, 221, 180},
      {203, 0, 203, -40},
      // Cut at the box's top, 6580300 (unit 600). Utanför lies outside the
      // box; Torggränd's 0.2 m round to one map point, no segment.
      {400, 500, 400, 600},
  };
  EXPECT_EQ(read.segments, expected);
  EXPECT_EQ(read.names,
            (std::vector<std::string>{"Storgatan", "Kyrkv\x84gen", "\x8fv\x84gen", "Ringv\x84gen", "Norra v\x84gen"}));

  // Without the shaping the box alone keeps every vertex: 8 segments of
  // Storgatan from the cut, 20 of Kyrkvägen, 2, 1, 1 and Torggränd's one of
  // no length.
  ASSERT_EQ(Streetmap({"import", "roads.geojson", "-o", "boxed.str", "--geotransform", kPlacement, "--bbox", kBox})
                .status,
            0);
  Read boxed = ReadStreetFile("boxed.str");
  ASSERT_EQ(boxed.segments.size(), 33u);
  EXPECT_EQ(boxed.segments[0], (std::array<int, 4>{50, 0, 60, 0}));
  EXPECT_EQ(boxed.segments.back(), (std::array<int, 4>{500, 200, 500, 200}));
}

TEST_F(ImportShapingTest, AFittedTransformIsReportedAndIsTheOneThatPlacesTheShapedLines) {
  dir_.Write("roads.geojson", RoadLayer());
  CommandResult result = Streetmap({"import", "roads.geojson", "-o", "roads.str", "--fit", "--simplify", "20"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string said = "streetmap: fitted into the map's coordinates with --geotransform ";
  ASSERT_EQ(result.err.rfind(said, 0), 0u) << result.err;
  double x0 = 0, y0 = 0, scale = 0;
  ASSERT_EQ(std::sscanf(result.err.c_str() + said.size(), "%lf,%lf,%lf", &x0, &y0, &scale), 3);
  // The layer spans 674000..674250.2 E and 6579980..6580350 N; the taller
  // side fills -32767..32767.
  EXPECT_NEAR(x0, 674125.1, 1e-6);
  EXPECT_NEAR(y0, 6580165, 1e-6);
  EXPECT_NEAR(scale, 370.0 / 65534, 1e-12);
  Read read = ReadStreetFile("roads.str");
  ASSERT_FALSE(read.segments.empty());
  // 20 units are 0.11 m, beyond Storgatan's wobble: its first vertex,
  // Kyrkvägen's start and its last vertex stay.
  const std::array<int, 4> first = {static_cast<int>(std::lround((674000 - x0) / scale)),
                                    static_cast<int>(std::lround((6580000 - y0) / scale)),
                                    static_cast<int>(std::lround((674060 - x0) / scale)),
                                    static_cast<int>(std::lround((6580000 - y0) / scale))};
  EXPECT_EQ(read.segments[0], first);
  EXPECT_EQ(read.segments[1][2], std::lround((674100 - x0) / scale));
}

TEST_F(ImportShapingTest, BadBoxesAndTolerancesAreUsageErrors) {
  dir_.Write("roads.geojson", RoadLayer());
  struct Case {
    std::vector<std::string> options;
    std::string message;  // the first line of standard error
  };
  const Case cases[] = {
      {{"--snap", "-1"}, "streetmap: --snap \"-1\": the tolerance must not be negative"},
      {{"--simplify", "fine"}, "streetmap: --simplify \"fine\" is not a number"},
      {{"--bbox", "674000,6580000,674500"}, "streetmap: --bbox \"674000,6580000,674500\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {{"--bbox", "674500,6580000,674000,6580400"},
       "streetmap: --bbox \"674500,6580000,674000,6580400\": each minimum must be below its maximum"},
      {{"--bbox-srs", "EPSG:4326"}, "streetmap: --bbox-srs requires --bbox"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"import", "roads.geojson", "-o", "out.str"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.message);
    EXPECT_FALSE(dir_.Exists("out.str")) << c.message;
  }
}

TEST_F(ImportShapingTest, ABoxInLongitudeAndLatitudeIsTakenIntoTheLayersSystem) {
  dir_.Write("roads.geojson", RoadLayer());
  // 674000 E 6580000 N in zone 33 lies near 18.06 E, 59.32 N (Stockholm):
  // the box of 18 to 19 E, 59 to 60 N holds the whole layer, 36 segments,
  // the one of 10 to 11 E none of it, and is refused.
  CommandResult result =
      Streetmap({"import", "roads.geojson", "-o", "east.str", "--geotransform", kPlacement, "--bbox",
                 "18.0,59.0,19.0,60.0", "--bbox-srs", "EPSG:4326"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadStreetFile("east.str").segments.size(), 36u);
  CommandResult none = Streetmap({"import", "roads.geojson", "-o", "none.str", "--geotransform", kPlacement,
                                  "--bbox", "10.0,59.0,11.0,60.0", "--bbox-srs", "EPSG:4326"});
  // A selection that keeps nothing is refused, not written as an empty map.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "streetmap: roads.geojson: layer roads: no feature passes --bbox 10.0,59.0,11.0,60.0; nothing written\n");
  EXPECT_FALSE(dir_.Exists("none.str"));
}

}  // namespace
}  // namespace street_test
