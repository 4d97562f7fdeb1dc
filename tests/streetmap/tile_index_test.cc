// The index of a tile directory: its GeoJSON text written out, read back,
// and the texts that are not such an index refused.
#include "streetmap/tiles/tile_index.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace streetmap {
namespace {

// Takes two opposite corners and goes through Add, so that the box looks after its own `empty`
// flag.
Box BoxOf(double xMin, double yMin, double xMax, double yMax) {
  Box box;
  box.Add(Point{xMin, yMin});
  box.Add(Point{xMax, yMax});
  return box;
}

// Two tiles of a city in UTM zone 33N, metres: the west half of the
// extent at 0.25 m a unit, the north-east quarter at a tenth of a metre
// (an x0 of no short decimal form).
TileIndex TwoTiles() {
  TileIndex index;
  index.title = "Västerås centrum";
  // Four EPSG codes stand in this text at different depths, and only 32633 belongs directly to the
  // PROJCS.
  index.coordinateSystem =
      "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
      "298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0],"
      "UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]],PROJECTION[\"Transverse_Mercator\"],"
      "UNIT[\"metre\",1],AUTHORITY[\"EPSG\",\"32633\"]]";
  // After the extent come x0, y0 and scale, then the counts of segments and names. This x0 and y0
  // are the middle of the extent: (585000 + 589000) / 2 = 587000.
  index.tiles.push_back({"q0.str", BoxOf(585000, 6607000, 589000, 6615000), {587000, 6611000, 0.25}, 3977, 812});
  index.tiles.push_back(
      {"q12.str", BoxOf(589000, 6611000, 591000, 6615000), {590000.1, 6613000, 0.1}, 4001, 1501});
  return index;
}

// The output is parsed before it is compared, so the order of members and the spacing may change
// without breaking this test.
TEST(TileIndex, WritesAPolygonForEachTileWithItsProperties) {
  const TileIndex index = TwoTiles();
  const nlohmann::json json = nlohmann::json::parse(WriteTileIndex(index));
  EXPECT_EQ(json["type"], "FeatureCollection");
  EXPECT_EQ(json["name"], "Västerås centrum");
  // The system's own code, the last AUTHORITY at the outer level; not the
  // spheroid's 7030 or the geographic 4326.
  EXPECT_EQ(json["crs"]["properties"]["name"], "urn:ogc:def:crs:EPSG::32633");
  // Must stop the test on failure, since the next line indexes the second feature of a const
  // value, where a missing element is undefined behaviour.
  ASSERT_EQ(json["features"].size(), 2u);
  const nlohmann::json& second = json["features"][1];
  EXPECT_EQ(second["geometry"]["type"], "Polygon");
  // The ring starts at the lower left, runs counterclockwise and repeats its first point to close,
  // so four corners give five positions. The comparison is by value: 589000 here equals a 589000.0
  // in the output.
  const nlohmann::json ring = nlohmann::json::parse(
      "[[[589000,6611000],[591000,6611000],[591000,6615000],[589000,6615000],[589000,6611000]]]");
  EXPECT_EQ(second["geometry"]["coordinates"], ring);
  EXPECT_EQ(second["properties"]["file"], "q12.str");
  EXPECT_EQ(second["properties"]["segments"], 4001);
  EXPECT_EQ(second["properties"]["names"], 1501);
  EXPECT_EQ(second["properties"]["scale"], 0.1);
}

// The doubles are compared exactly, not within a tolerance, so the writer has to give enough
// digits to get the same double back. The second tile's 590000.1 and 0.1, which binary cannot hold
// exactly, are the ones that would show a lost digit.
TEST(TileIndex, ReadsBackWhatItWroteToTheLastDigit) {
  const TileIndex index = TwoTiles();
  TileIndex read;
  std::string error;
  ASSERT_TRUE(ReadTileIndex(WriteTileIndex(index), read, error)) << error;
  EXPECT_EQ(read.title, index.title);
  EXPECT_EQ(read.coordinateSystem, index.coordinateSystem);
  // The loop indexes both lists by the same i, so a difference in length has to end the test here.
  ASSERT_EQ(read.tiles.size(), index.tiles.size());
  for (std::size_t i = 0; i < index.tiles.size(); ++i) {
    const TileEntry& a = index.tiles[i];
    const TileEntry& b = read.tiles[i];
    EXPECT_EQ(b.file, a.file);
    EXPECT_EQ(b.extent.xMin, a.extent.xMin);
    EXPECT_EQ(b.extent.yMin, a.extent.yMin);
    EXPECT_EQ(b.extent.xMax, a.extent.xMax);
    EXPECT_EQ(b.extent.yMax, a.extent.yMax);
    // A box with the right four numbers could still be marked empty, so the flag is checked apart
    // from them.
    EXPECT_FALSE(b.extent.empty);
    EXPECT_EQ(b.transform.x0, a.transform.x0);
    EXPECT_EQ(b.transform.y0, a.transform.y0);
    EXPECT_EQ(b.transform.scale, a.transform.scale);
    EXPECT_EQ(b.segments, a.segments);
    EXPECT_EQ(b.names, a.names);
  }
}

// The only code here is that of the nested geographic system. Giving it as the crs would declare
// degrees for coordinates that are in metres, so the member is left out.
TEST(TileIndex, ASystemWithoutACodeHasNoCrsMember) {
  TileIndex index = TwoTiles();
  index.coordinateSystem = "PROJCS[\"transverse Mercator at 59.33N 18.07E\",GEOGCS[\"WGS 84\","
                           "AUTHORITY[\"EPSG\",\"4326\"]],UNIT[\"metre\",1]]";
  const nlohmann::json json = nlohmann::json::parse(WriteTileIndex(index));
  EXPECT_FALSE(json.contains("crs"));
  // With no system text at all, coordinate_system is left out too, not written as an empty string.
  index.coordinateSystem.clear();
  const nlohmann::json none = nlohmann::json::parse(WriteTileIndex(index));
  EXPECT_FALSE(none.contains("crs"));
  EXPECT_FALSE(none.contains("coordinate_system"));
}

TEST(TileIndex, AWkt2SystemGivesItsId) {
  TileIndex index = TwoTiles();
  // WKT 2 writes ID with a bare number where the older form has AUTHORITY with a quoted one. The
  // base system's 4326 comes first but one level further in, so taking the first ID found would
  // give the wrong code.
  index.coordinateSystem = "PROJCRS[\"WGS 84 / UTM zone 34N\",BASEGEOGCRS[\"WGS 84\",ID[\"EPSG\",4326]],"
                           "CS[Cartesian,2],ID[\"EPSG\",32634]]";
  const nlohmann::json json = nlohmann::json::parse(WriteTileIndex(index));
  EXPECT_EQ(json["crs"]["properties"]["name"], "urn:ogc:def:crs:EPSG::32634");
}

struct BadIndex {
  const char* what;
  const char* text;
  const char* error;
};

// What a tile needs except its file, so that a case can put a file of its own in front, or none.
constexpr char kGoodProperties[] =
    "\"segments\":10,\"names\":2,\"x_min\":0,\"y_min\":0,\"x_max\":10,\"y_max\":10,\"x0\":5,\"y0\":5,\"scale\":0.5";

// Wraps the members of one tile's properties, given without their braces, in a whole collection.
// The geometry is null because the reader takes the extent from the properties and does not need
// the polygon.
std::string Collection(const std::string& properties) {
  return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{" + properties +
         "},\"geometry\":null}]}";
}

// Apart from its one fault a case is meant to be well formed, so that the exact message shows
// which check refused it. Messages count tiles from 1. An extent with x_min 9 and x_max 1 gets the
// same message as one that is missing, and a repeated file is reported at the second tile that
// names it.
TEST(TileIndex, RefusesWhatIsNotAnIndex) {
  const std::string good(kGoodProperties);
  // Each row holds a label for failures, the index text and the whole error expected.
  const std::string cases[][3] = {
      {"not JSON", "{\"type\":", "not JSON"},
      {"an array", "[]", "not a GeoJSON FeatureCollection"},
      {"a single feature", "{\"type\":\"Feature\"}", "not a GeoJSON FeatureCollection"},
      {"no features", "{\"type\":\"FeatureCollection\"}", "the collection has no features"},
      {"no properties", "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\"}]}",
       "tile 1: no properties"},
      {"no file", Collection(good), "tile 1: no file"},
      {"a path", Collection("\"file\":\"../town.str\"," + good),
       "tile 1: file \"../town.str\" is not a plain name in the directory"},
      {"dot dot", Collection("\"file\":\"..\"," + good), "tile 1: file \"..\" is not a plain name in the directory"},
      {"empty name", Collection("\"file\":\"\"," + good), "tile 1: file \"\" is not a plain name in the directory"},
      {"no extent", Collection("\"file\":\"a.str\",\"segments\":1,\"names\":1,\"x0\":0,\"y0\":0,\"scale\":1"),
       "tile 1: no finite extent (x_min, y_min, x_max, y_max)"},
      {"extent inside out",
       Collection("\"file\":\"a.str\",\"segments\":1,\"names\":1,\"x_min\":9,\"y_min\":0,\"x_max\":1,\"y_max\":1,"
                  "\"x0\":0,\"y0\":0,\"scale\":1"),
       "tile 1: no finite extent (x_min, y_min, x_max, y_max)"},
      {"scale 0",
       Collection("\"file\":\"a.str\",\"segments\":1,\"names\":1,\"x_min\":0,\"y_min\":0,\"x_max\":1,\"y_max\":1,"
                  "\"x0\":0,\"y0\":0,\"scale\":0"),
       "tile 1: no finite transform (x0, y0, scale)"},
      {"a count in text",
       Collection("\"file\":\"a.str\",\"segments\":\"ten\",\"names\":1,\"x_min\":0,\"y_min\":0,\"x_max\":1,"
                  "\"y_max\":1,\"x0\":0,\"y0\":0,\"scale\":1"),
       "tile 1: no counts (segments, names)"},
      {"two tiles of one file",
       "{\"type\":\"FeatureCollection\",\"features\":[{\"properties\":{\"file\":\"a.str\"," + good +
           "}},{\"properties\":{\"file\":\"a.str\"," + good + "}}]}",
       "tile 2: file \"a.str\" is another tile's"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so a message left by the case before cannot satisfy the comparison.
    TileIndex index;
    std::string error;
    EXPECT_FALSE(ReadTileIndex(c[1], index, error)) << c[0];
    EXPECT_EQ(error, c[2]) << c[0];
  }
}

}  // namespace
}  // namespace streetmap
