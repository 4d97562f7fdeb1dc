// streetmap import of OpenStreetMap-like road layers made here as GeoJSON:
// every fault reported at once, the capacities counted past, geometries
// that are not lines, an empty selection, and a dry run.
#include <cmath>
#include <string>
#include <vector>

#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

// One way as an OpenStreetMap export gives it: its @id, highway and name
// tags, and a class; `geometry` is GeoJSON's geometry object.
std::string Way(const std::string& osmId, const std::string& highway, const std::string& name,
                const std::string& classWord, const std::string& geometry) {
  // The arguments are pasted into the JSON as they stand, with no escaping, so none may hold a
  // double quote or a backslash; an apostrophe, as in Rue de l'Église, is fine.
  std::string properties = R"("@id": ")" + osmId + R"(", "highway": ")" + highway + R"(", "class": ")" +
                           classWord + R"(")";
  // An empty name leaves the property out instead of writing "". A layer made of such ways alone
  // then has no name field, which the "no field for names" case needs; beside named ways, the
  // unnamed one is still counted as one name.
  if (!name.empty()) properties += R"(, "name": ")" + name + R"(")";
  return R"({"type": "Feature", "properties": {)" + properties + R"(}, "geometry": )" + geometry + "}";
}

// `coordinates` is the whole JSON array, brackets included, so "[]" gives a line without vertices
// and "[[18.07, 59.33]]" one with a single vertex.
std::string LineString(const std::string& coordinates) {
  return R"({"type": "LineString", "coordinates": )" + coordinates + "}";
}

// The order of `ways` matters: the messages number features from 0 in this order, so moving a way
// changes the expected text.
std::string Layer(const std::vector<std::string>& ways) {
  std::string text = R"({"type": "FeatureCollection", "features": [)";
  for (std::size_t i = 0; i < ways.size(); ++i) text += (i ? ",\n" : "\n") + ways[i];
  return text + "]}";
}

// A curve of `vertices` points in longitude and latitude about Stockholm.
std::string Curve(int way, int vertices) {
  // The result is a JSON array ready for LineString(); n vertices make n - 1 segments.
  std::string text = "[";
  for (int k = 0; k < vertices; ++k) {
    // Ways are laid out on a grid of 15 columns, 0.01 degrees apart. A curve of 31 vertices is
    // 0.003 degrees long, so it ends well before the next column.
    const double lon = 18.0 + 0.01 * (way % 15) + 0.0001 * k;
    // The integer division way / 15 picks the row: way 149 is in column 14, row 9, and starts at
    // 18.14, 59.39. The sine bends the line slightly, so its vertices are not all on one straight
    // line.
    const double lat = 59.3 + 0.01 * (way / 15) + 0.00005 * std::sin(k / 3.0);
    char point[64];
    // Seven decimals keep the steps of 0.0001 and the far smaller bend. A point with its separator
    // takes 26 characters here, well within the buffer.
    std::snprintf(point, sizeof point, "%s[%.7f, %.7f]", k ? ", " : "", lon, lat);
    text += point;
  }
  return text + "]";
}

// Each name is one byte per letter in CP437, and with the longest quarter before it reaches 22
// bytes, under the limit of 29. The large layer therefore has no name faults to mix with its
// capacity fault.
const char* const kStreets[] = {"Åsgatan", "Kärrvägen", "Sjöstigen", "Rue de l'Église", "Ängsvägen",
                                "Björkallén", "Götgatan", "Hökvägen", "Skärgårdsvägen", "Väståsen"};
// The empty first entry gives the bare street names; the five quarters times ten streets make the
// 50 distinct names.
const char* const kQuarters[] = {"", "Norra ", "Södra ", "Östra ", "Västra "};

// 150 ways of 30 segments each (4500), residential and tertiary in turn,
// three ways to each of 50 names.
std::string LargeLayer() {
  std::vector<std::string> ways;
  for (int i = 0; i < 150; ++i) {
    // The name depends on i % 50 alone: ways 23, 73 and 123 are all "Södra Rue de l'Église". As 50
    // is even, the ways of one name are all odd or all even, so choosing one highway value halves
    // the names as well as the segments.
    const std::string name = std::string(kQuarters[(i / 10) % 5]) + kStreets[i % 10];
    // 31 vertices are the 30 segments per way that the expected totals rest on: 150 * 30 = 4500,
    // which is 499 past 4001.
    ways.push_back(Way("way/" + std::to_string(23000 + i), i % 2 ? "residential" : "tertiary", name,
                       i % 2 ? "5" : "4", LineString(Curve(i, 31))));
  }
  return Layer(ways);
}

class ImportFaultsTest : public StreetmapTest {};

TEST_F(ImportFaultsTest, OverTheCapacityEverySegmentIsCountedAndAWhereThatHalvesItFits) {
  dir_.Write("roads.geojson", LargeLayer());
  CommandResult over = Streetmap({"import", "roads.geojson", "-o", "roads.str", "--fit"});
  EXPECT_EQ(over.status, 1);
  // The whole of standard error is compared. The 50 names are within 1501, so the last line speaks
  // of segments alone.
  EXPECT_EQ(over.err,
            "streetmap: roads.geojson: the selection holds 4500 segments and 50 names; a street file "
            "holds at most 4001 segments and 1501 names\n"
            "streetmap: roads.geojson: --simplify makes fewer segments; --bbox or --where takes less "
            "of the layer; or split it into several street files, one --where each\n"
            "streetmap: roads.geojson: 499 segments past the 4001; nothing written\n");
  EXPECT_EQ(over.out, "");
  // The exact listing rules out a partial roads.str and also the .prj and .wld files that a
  // successful import can leave beside it.
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"roads.geojson"});
  // A dry run says what the whole selection holds all the same.
  CommandResult dry = Streetmap({"import", "roads.geojson", "--fit", "--dry-run"});
  // Too large a selection fails a dry run too, so its exit status tells whether the import would
  // fit.
  EXPECT_EQ(dry.status, 1);
  EXPECT_NE(dry.err.find("499 segments past the 4001"), std::string::npos) << dry.err;
  // The leading newline ties the match to the start of a line, and the two counts must follow each
  // other directly.
  EXPECT_NE(dry.out.find("\nsegments: 4500 of 4001\nnames: 50 of 1501\n"), std::string::npos) << dry.out;
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"roads.geojson"});
  // The odd ways, residential: 75 of 30 segments, and the 25 names of odd
  // places among the 50.
  CommandResult half = Streetmap({"import", "roads.geojson", "--fit", "--dry-run", "--where",
                                  "highway = 'residential'"});
  EXPECT_EQ(half.status, 0) << half.err;
  // 75 * 30 = 2250 segments. The odd ways all have class 5, so class 4 must not show up here.
  EXPECT_NE(half.out.find("\nsegments: 2250 of 4001\nnames: 25 of 1501\nclasses: 5 (2250 segments)\n"),
            std::string::npos)
      << half.out;
}

// The table below fills this by position, so a change in the order of the fields must be made in
// each row too.
struct Refusal {
  const char* what;
  std::string layer;
  std::vector<std::string> options;  // after SRC -o roads.str --fit
  std::string message;               // the whole of standard error
};

TEST_F(ImportFaultsTest, EachRefusalSaysWhyAndWritesNothing) {
  const std::string storgatan = LineString("[[18.07, 59.33], [18.071, 59.331], [18.072, 59.331]]");
  // In UTF-8 the text is 32 bytes, as Ö and å take two each. The expected 30 shows that the length
  // is measured after conversion, and it is just one past the limit of 29.
  const std::string longName = "Östra Långgatan vid Hamnplanen";  // 30 bytes in CP437
  // The rows pin the grouping of faults by kind, each group in feature order. In the first row
  // feature 2, with class "3a", is good and must not be listed: two names and one class make 3
  // faults in 3 of 4 features.
  const std::vector<Refusal> refusals = {
      {"faults of several kinds",
       Layer({Way("way/101", "residential", longName, "5", storgatan),
              Way("way/102", "residential", "Storgatan", "200c", storgatan),
              Way("way/103", "primary", "Götgatan", "3a", storgatan),
              Way("way/104", "residential", longName, "5", storgatan)}),
       {},
       "streetmap: roads.geojson: 2 features with a name that does not fit\n"
       "streetmap: roads.geojson:   feature 0 (@id way/101): name \"" + longName +
           "\" is 30 bytes in CP437, longer than 29\n"
       "streetmap: roads.geojson:   feature 3 (@id way/104): name \"" + longName +
           "\" is 30 bytes in CP437, longer than 29\n"
       "streetmap: roads.geojson: 1 feature with a class that does not fit\n"
       "streetmap: roads.geojson:   feature 1 (@id way/102): class \"200c\" outside 0..127\n"
       "streetmap: roads.geojson: 3 faults in 3 of 4 features; nothing written\n"},
      {"polygons and points among the lines",
       Layer({Way("way/201", "residential", "Storgatan", "5", storgatan),
              Way("node/202", "bus_stop", "Sjöstigen", "9", R"({"type": "Point", "coordinates": [18.07, 59.33]})"),
              Way("way/203", "pedestrian", "Stortorget", "9",
                  R"({"type": "Polygon", "coordinates": [[[18.07, 59.33], [18.071, 59.33], [18.071, 59.331], [18.07, 59.33]]]})"),
              Way("node/204", "bus_stop", "Åsgatan", "9", R"({"type": "Point", "coordinates": [18.08, 59.33]})")}),
       {},
       "streetmap: roads.geojson: 3 features not a line (2 Point, 1 Polygon): --lines-only skips "
       "them, or --where \"OGR_GEOMETRY IN ('LINESTRING', 'MULTILINESTRING')\" leaves them out\n"
       "streetmap: roads.geojson:   feature 1 (@id node/202): a Point is not a line string\n"
       "streetmap: roads.geojson:   feature 2 (@id way/203): a Polygon is not a line string\n"
       "streetmap: roads.geojson:   feature 3 (@id node/204): a Point is not a line string\n"
       "streetmap: roads.geojson: 3 faults in 3 of 4 features; nothing written\n"},
      {"a selection that keeps nothing",
       Layer({Way("way/301", "residential", "Storgatan", "5", storgatan)}),
       {"--where", "highway = 'motorway'"},
       "streetmap: roads.geojson: layer roads: no feature passes --where \"highway = 'motorway'\"; "
       "nothing written\n"},
      {"nothing but empty lines",
       Layer({Way("way/401", "residential", "Storgatan", "5", LineString("[]")),
              Way("way/402", "residential", "Storgatan", "5", LineString("[[18.07, 59.33]]"))}),
       {},
       "streetmap: roads.geojson: skipped 2 empty or one-vertex lines of 2 features\n"
       "streetmap: roads.geojson: layer roads holds no line of two vertices; nothing written\n"},
      {"no field for names",
       Layer({Way("way/501", "residential", "", "5", storgatan)}),
       {},
       "streetmap: roads.geojson: layer roads has no field name for the street names (its fields: "
       "@id, highway, class): give the one that holds them with --name-field\n"},
  };
  // The rows share one directory and one source name, each overwriting the last layer, so a file
  // left behind by one row would fail the listing in the rows after it as well.
  for (const Refusal& refusal : refusals) {
    dir_.Write("roads.geojson", refusal.layer);
    std::vector<std::string> arguments = {"import", "roads.geojson", "-o", "roads.str", "--fit"};
    arguments.insert(arguments.end(), refusal.options.begin(), refusal.options.end());
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 1) << refusal.what;
    EXPECT_EQ(result.err, refusal.message) << refusal.what;
    EXPECT_EQ(result.out, "") << refusal.what;
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"roads.geojson"}) << refusal.what;
  }
}

// The --where that the refusal offers leaves the polygons and points out,
// and --lines-only skips them with a count: the same street file.
TEST_F(ImportFaultsTest, LinesOnlyAndTheOfferedWhereGiveTheSameMap) {
  const std::string line = LineString("[[18.07, 59.33], [18.071, 59.331], [18.072, 59.331]]");
  dir_.Write("roads.geojson",
             Layer({Way("way/201", "residential", "Storgatan", "5", line),
                    Way("node/202", "bus_stop", "Sjöstigen", "9", R"({"type": "Point", "coordinates": [18.07, 59.33]})"),
                    Way("way/203", "pedestrian", "Stortorget", "9",
                        R"({"type": "Polygon", "coordinates": [[[18.07, 59.33], [18.071, 59.33], [18.071, 59.331], [18.07, 59.33]]]})"),
                    Way("way/205", "service", "", "7",
                        R"({"type": "MultiLineString", "coordinates": [[[18.072, 59.331], [18.073, 59.332]], [[18.06, 59.32], [18.061, 59.32]]]})")}));
  // Origin and degrees per map unit: longitude 18.07 becomes x 7000 and latitude 59.33 becomes y
  // 3000. Both imports must use the same value for their files to be comparable byte by byte.
  const std::string transform = "18,59.3,0.00001";
  CommandResult skipped = Streetmap(
      {"import", "roads.geojson", "-o", "skipped.str", "--geotransform", transform, "--lines-only"});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_EQ(skipped.err,
            "streetmap: roads.geojson: --lines-only skipped 1 Point, 1 Polygon\n"
            "streetmap: the map's place on the earth is in skipped.prj and skipped.wld, which export, info and "
            "draw read beside skipped.str\n");
  CommandResult filtered =
      Streetmap({"import", "roads.geojson", "-o", "filtered.str", "--geotransform", transform, "--where",
                 "OGR_GEOMETRY IN ('LINESTRING', 'MULTILINESTRING')"});
  EXPECT_EQ(filtered.status, 0) << filtered.err;
  // Here the filter drops the point and the polygon before they are looked at as geometries, so
  // there is no line about skipping.
  EXPECT_EQ(filtered.err,
            "streetmap: the map's place on the earth is in filtered.prj and filtered.wld, which export, info and "
            "draw read beside filtered.str\n");
  EXPECT_EQ(dir_.Read("skipped.str"), dir_.Read("filtered.str"));
  // Two segments of Storgatan, one of each part of the unnamed way.
  CommandResult dry = Streetmap(
      {"import", "roads.geojson", "--geotransform", transform, "--lines-only", "--dry-run"});
  // The unnamed way's empty name counts, hence 2 names: Storgatan and the empty one.
  EXPECT_NE(dry.out.find("\nsegments: 4 of 4001\nnames: 2 of 1501\n"), std::string::npos) << dry.out;
  // A GeoPackage's filter is SQLite's, which has no OGR_GEOMETRY: only
  // --lines-only is offered there.
  CommandResult copy = RunCommand("/usr/bin/ogr2ogr", {"-f", "GPKG", "roads.gpkg", "roads.geojson"}, dir_.path());
  // This stops the test if the conversion failed, since the refusal checked next would then be
  // about a source that is not there.
  ASSERT_EQ(copy.status, 0) << copy.err;
  CommandResult refused = Streetmap({"import", "roads.gpkg", "-o", "x.str", "--geotransform", transform});
  EXPECT_EQ(refused.status, 1);
  // The newline straight after "skips them" is what proves that no --where is offered.
  EXPECT_NE(refused.err.find("streetmap: roads.gpkg: 2 features not a line (1 Point, 1 Polygon): "
                             "--lines-only skips them\n"),
            std::string::npos)
      << refused.err;
  // The directory already holds the earlier outputs and the GeoPackage, so the one file is looked
  // up instead of the listing being compared.
  EXPECT_FALSE(dir_.Exists("x.str"));
}

TEST_F(ImportFaultsTest, ADryRunReportsAndWritesNothing) {
  dir_.Write("roads.geojson",
             Layer({Way("way/101", "residential", "Storgatan", "5",
                        LineString("[[18.0, 59.3], [18.0001, 59.3], [18.0002, 59.3001]]")),
                    Way("way/102", "primary", "Åsvägen", "3a",
                        R"({"type": "MultiLineString", "coordinates": [[[18.0002, 59.3001], [18.0003, 59.3001]], [[18.001, 59.301], [18.001, 59.302]]]})"),
                    Way("way/103", "residential", "Storgatan", "5",
                        LineString("[[18.0002, 59.3001], [18.0002, 59.3002]]")),
                    Way("way/104", "service", "", "7", LineString("[[18.0, 59.3], [18.0, 59.2999]]")),
                    Way("way/105", "residential", "Rue de l'Église", "5", LineString("[]"))}));
  // Run once without an output and once with -o, which a dry run must accept without writing. The
  // first element spells out its type because the bare braces of the second give the compiler
  // nothing to deduce the list's type from.
  for (const std::vector<std::string>& output : {std::vector<std::string>{}, {"-o", "roads.str"}}) {
    std::vector<std::string> arguments = {"import", "roads.geojson", "--geotransform", "18,59.3,0.00001",
                                          "--dry-run"};
    arguments.insert(arguments.end(), output.begin(), output.end());
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // Storgatan's three segments, Åsvägen's two, the unnamed way's one; the
    // empty line of Rue de l'Église gives nothing, not even a name.
    EXPECT_EQ(result.out,
              "roads.geojson: layer roads, 5 features\n"
              "segments: 6 of 4001\n"
              "names: 3 of 1501\n"
              "classes: 3a (2 segments), 5 (3 segments), 7 (1 segment)\n"
              "extent: x 0..100, y -10..200\n"
              "transform: --geotransform 18,59.3,0.00001\n");
    // "of 1 feature" counts the features that had such lines, not the layer's 5. An empty line
    // beside good ones is a note with status 0, unlike a layer of nothing else, which is refused.
    EXPECT_EQ(result.err, "streetmap: roads.geojson: skipped 1 empty or one-vertex line of 1 feature\n");
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"roads.geojson"});
  }
}

// A layer without a class field is taken, every segment class 0, and says so.
TEST_F(ImportFaultsTest, WithoutAClassFieldEverySegmentIsClassZero) {
  // Written out by hand because Way() always adds a class. The lanes value "2" is there to serve
  // as the class in the second run.
  dir_.Write("roads.geojson",
             R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"@id": "way/7", )"
             R"("highway": "residential", "lanes": "2", "name": "Kärrvägen"}, "geometry": {"type": "LineString", )"
             R"("coordinates": [[18.0, 59.3], [18.0001, 59.3], [18.0002, 59.3]]}}]})");
  CommandResult result =
      Streetmap({"import", "roads.geojson", "--geotransform", "18,59.3,0.00001", "--dry-run"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "streetmap: roads.geojson: layer roads has no field class: every segment is class 0 "
            "(--class-field names the field of classes)\n");
  EXPECT_NE(result.out.find("\nclasses: 0 (2 segments) (the layer has no field class)\n"), std::string::npos)
      << result.out;
  // With a field named there is no note.
  result = Streetmap({"import", "roads.geojson", "--geotransform", "18,59.3,0.00001", "--dry-run",
                      "--class-field", "lanes"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The class now comes from lanes, and the newline right after the count shows that the remark
  // about the missing field is gone from the report too.
  EXPECT_NE(result.out.find("\nclasses: 2 (2 segments)\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace street_test
