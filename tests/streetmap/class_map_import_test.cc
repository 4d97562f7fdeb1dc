// streetmap import of an OpenStreetMap extract's roads, with their highway
// values turned into classes by --class-map, and refused without one.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

// A road of n vertices becomes n - 1 segments, which is what the expected lists are counted from.
// An empty name stands for a road without one.
struct Road {
  const char* name;
  const char* highway;
  int vertices;
};

// Roads of Umeå in longitude and latitude, each a gentle curve, as an
// extract of OpenStreetMap gives them.
const Road kRoads[] = {
    {"E4", "motorway", 6},
    {"", "motorway_link", 3},
    {"Kungsgatan", "primary", 4},
    {"Storgatan", "residential", 5},
    {"G\xC3\xA5ngv\xC3\xA4g vid \xC3\x96stra", "footway", 3},
    {"", "platform", 2},
};

// The ids count from 1 in the order of kRoads, and the refusal messages name the features by them.
// Names go into the JSON unescaped, so a name in kRoads must not hold a quote or a backslash.
std::string RoadsGeoJson() {
  std::string json = R"({"type": "FeatureCollection", "features": [)";
  int id = 1;
  for (const Road& road : kRoads) {
    if (id > 1) json += ",";
    json += "\n{\"type\": \"Feature\", \"id\": " + std::to_string(id) + ", \"properties\": {\"name\": \"" +
            road.name + "\", \"highway\": \"" + road.highway + "\"}, \"geometry\": {\"type\": \"LineString\", " +
            "\"coordinates\": [";
    for (int v = 0; v < road.vertices; ++v) {
      const double lon = 20.25 + 0.004 * id + 0.001 * v;
      // The sine bends each road slightly around latitude 63.82, by at most 0.002 degrees, while
      // the longitude grows by 0.001 per vertex. No two vertices of a road coincide, even after
      // std::to_string cuts the values to six decimals.
      const double lat = 63.82 + 0.002 * std::sin(id + 0.3 * v);
      json += (v > 0 ? ", [" : "[") + std::to_string(lon) + ", " + std::to_string(lat) + "]";
    }
    json += "]}}";
    ++id;
  }
  return json + "\n]}\n";
}

// The class number and letter of each segment of a street file.
std::vector<std::pair<int, int>> Classes(const std::string& bytes) {
  std::vector<std::pair<int, int>> classes;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Bytes 100 and 101 hold the index, low byte first, so the 17 segments of kRoads are stored as
  // 16. The bytes must be a complete street file, so the callers first assert that the import
  // succeeded.
  const int count = (data[100] | data[101] << 8) + 1;  // the last segment's index
  for (int i = 0; i < count; ++i) {
    // The records follow the index directly, from byte 102, at 12 bytes each: segment 2 starts at
    // 126.
    street::StreetSegment segment = street::DecodeSegmentRecord(data + 102 + 12 * i);
    // The letter is a number as well: 0 for none, 1 for a, 3 for c.
    classes.emplace_back(street::ClassNumber(segment.classBits), street::ClassLetter(segment.classBits));
  }
  return classes;
}

// Each road's class for each of its segments.
std::vector<std::pair<int, int>> Expected(const std::vector<std::pair<int, int>>& perRoad) {
  std::vector<std::pair<int, int>> classes;
  for (std::size_t r = 0; r < perRoad.size(); ++r) {
    // perRoad must follow the order of kRoads, since r indexes both. The loop starts at 1 to count
    // segments instead of vertices: the motorway's 6 vertices give its class 5 times.
    for (int s = 1; s < kRoads[r].vertices; ++s) classes.push_back(perRoad[r]);
  }
  // Sorted here as the classes read from the file are, so the two lists compare as multisets.
  std::sort(classes.begin(), classes.end());
  return classes;
}

// The classes of the segments whatever their order: import groups the
// segments by name.
std::vector<std::pair<int, int>> Sorted(std::vector<std::pair<int, int>> classes) {
  std::sort(classes.begin(), classes.end());
  return classes;
}

class ClassMapImport : public StreetmapTest {};

TEST_F(ClassMapImport, OsmHighwayValuesBecomeClassesRankedByImportance) {
  dir_.Write("umea.geojson", RoadsGeoJson());
  // No --class-field is given: the built-in map has to find the highway property by itself.
  CommandResult result = Streetmap({"import", "umea.geojson", "-o", "umea.str", "--fit", "--class-map", "osm"});
  ASSERT_EQ(result.status, 0) << result.err;
  // motorway 1, its link 1a, primary 3, residential 7, footway 14, and
  // platform the catch-all's 15.
  EXPECT_EQ(Sorted(Classes(dir_.Read("umea.str"))), Expected({{1, 0}, {1, 1}, {3, 0}, {7, 0}, {14, 0}, {15, 0}}));

  // A table of one's own, on the field named.
  dir_.Write("roads.map", "# Ume\xC3\xA5\nmotorway = 2\nmotorway_link = 2c\n* = 9\n");
  result = Streetmap({"import", "umea.geojson", "-o", "own.str", "--fit", "--class-field", "highway",
                      "--class-map", "roads.map"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The four roads that the table does not name all take the class of the * line, 9. That makes 5
  // segments of class 2, 2 of 2c and 3 + 4 + 2 + 1 = 10 of 9.
  EXPECT_EQ(Sorted(Classes(dir_.Read("own.str"))), Expected({{2, 0}, {2, 3}, {9, 0}, {9, 0}, {9, 0}, {9, 0}}));
}

TEST_F(ClassMapImport, ValuesThatAreNotClassesAreRefusedAndNothingIsWritten) {
  dir_.Write("umea.geojson", RoadsGeoJson());
  // Its second line has no =, so the table itself is refused, and the message names that line and
  // no feature.
  dir_.Write("broken.map", "motorway = 1\nprimary 3\n");
  // Only the motorway is covered and there is no * line, so five of the six features must be
  // refused.
  dir_.Write("short.map", "motorway = 1\n");
  // The options are added to a common import command, and the message is the complete error
  // output.
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  // Three features are spelt out for a kind of fault and the rest are counted: 6 refused give "and
  // 3 more", 5 give "and 2 more".
  const Case cases[] = {
      {{"--class-field", "highway"},
       "streetmap: umea.geojson: 6 features with a class that does not fit\n"
       "streetmap: umea.geojson:   feature 1: class \"motorway\" is not a class word such as 12b; give a "
       "table of classes with --class-map FILE, or --class-map osm for OpenStreetMap's highway values\n"
       "streetmap: umea.geojson:   feature 2: class \"motorway_link\" is not a class word such as 12b; give a "
       "table of classes with --class-map FILE, or --class-map osm for OpenStreetMap's highway values\n"
       "streetmap: umea.geojson:   feature 3: class \"primary\" is not a class word such as 12b; give a "
       "table of classes with --class-map FILE, or --class-map osm for OpenStreetMap's highway values\n"
       "streetmap: umea.geojson:   and 3 more\n"
       "streetmap: umea.geojson: 6 faults in 6 of 6 features; nothing written\n"},
      {{"--class-field", "highway", "--class-map", "broken.map"},
       "streetmap: broken.map:2: line \"primary 3\" is not VALUE = CLASS (no =)\n"},
      {{"--class-field", "highway", "--class-map", "short.map"},
       "streetmap: umea.geojson: 5 features with a class that does not fit\n"
       "streetmap: umea.geojson:   feature 2: class \"motorway_link\" is not in the class map "
       "\"short.map\", which has no * line for the other values\n"
       "streetmap: umea.geojson:   feature 3: class \"primary\" is not in the class map "
       "\"short.map\", which has no * line for the other values\n"
       "streetmap: umea.geojson:   feature 4: class \"residential\" is not in the class map "
       "\"short.map\", which has no * line for the other values\n"
       "streetmap: umea.geojson:   and 2 more\n"
       "streetmap: umea.geojson: 5 faults in 5 of 6 features; nothing written\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"import", "umea.geojson", "-o", "umea.str", "--fit"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 1) << c.message;
    // The whole text is compared, so an extra line or another order of lines fails too.
    EXPECT_EQ(result.err, c.message);
    // All cases write to the same name, so a file left behind by one case would also fail those
    // after it.
    EXPECT_FALSE(dir_.Exists("umea.str")) << c.message;
  }
}

}  // namespace
}  // namespace street_test
