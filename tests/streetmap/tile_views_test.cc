// check, info and draw of a tile directory: a city centre of Gothenburg in
// SWEREF-like metres, cut here into four tiles of 1 km (a quadtree's first
// level) with two resolutions, each tile's street file written by the
// project's own writer with its .wld and .prj, and the index beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/draw/map_drawing.h"
#include "streetmap/draw/map_style.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/streetmap_fixture.h"
#include "streetmap/tiles/tile_index.h"
#include "support/png_pixels.h"

namespace street_test {
namespace {

using streetmap::Box;
using streetmap::GeoTransform;
using streetmap::Point;

constexpr char kUtm33[] =
    "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
    "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],"
    "AUTHORITY[\"EPSG\",\"32633\"]]";

// The seams: x = 320000 and y = 6400000. Each tile's transform is centred
// on it; 1/32 and 1/16 m a unit are exact in binary, so that the places
// below read back exactly.
constexpr double kSeamX = 320000, kSeamY = 6400000;
struct CityTile {
  const char* file;
  Box extent;
  GeoTransform transform;
};
const CityTile kTiles[4] = {
    {"sw.str", {319000, 6399000, 320000, 6400000, false}, {319500, 6399500, 0.03125}},
    {"se.str", {320000, 6399000, 321000, 6400000, false}, {320500, 6399500, 0.0625}},
    {"nw.str", {319000, 6400000, 320000, 6401000, false}, {319500, 6400500, 0.0625}},
    {"ne.str", {320000, 6400000, 321000, 6401000, false}, {320500, 6400500, 0.03125}},
};

struct WorldLine {
  std::string name;  // CP437, as the street files hold it
  int classNumber;
  std::vector<Point> points;
};

// Four east-west streets (class 4) and four north-south ones (class 5),
// 20 vertices 100 m apart, none on a seam, so that each crosses one seam
// inside a segment: 19 segments and the one cut, 10 on either side. The
// arterial (class 2) is a curve of 50 vertices 40 m apart that crosses the
// x seam only: 24 segments and a cut piece on either side.
std::vector<WorldLine> CityLines() {
  std::vector<WorldLine> lines;
  const char* eastWest[] = {"KUNGSGATAN", "DROTTNINGGATAN", "\x99STRA HAMNGATAN", "VASAGATAN"};
  const double ys[] = {6399250, 6399750, 6400250, 6400750};
  for (int i = 0; i < 4; ++i) {
    WorldLine line{eastWest[i], 4, {}};
    for (int k = 0; k < 20; ++k) line.points.push_back(Point{319050.0 + 100 * k, ys[i]});
    lines.push_back(line);
  }
  const char* northSouth[] = {"S\x99" "DRA ALL\x90GATAN", "LILLA TORGET", "\x8F" "V\x8EGEN", "K\x8ELLARGATAN"};
  const double xs[] = {319250, 319750, 320250, 320750};
  for (int i = 0; i < 4; ++i) {
    WorldLine line{northSouth[i], 5, {}};
    for (int k = 0; k < 20; ++k) line.points.push_back(Point{xs[i], 6399050.0 + 100 * k});
    lines.push_back(line);
  }
  WorldLine arterial{"S\x99" "DRA V\x8EGEN", 2, {}};
  for (int k = 0; k < 50; ++k) {
    const double x = 319020.0 + 40 * k;
    arterial.points.push_back(Point{x, 6399500 + 300 * std::sin(M_PI * (x - 319020) / 1960)});
  }
  lines.push_back(arterial);
  return lines;
}

int TileOf(Point p) { return (p.x >= kSeamX ? 1 : 0) + (p.y >= kSeamY ? 2 : 0); }

struct TileMap {
  street::SegmentTable segments{};
  street::NameTable names{};
  TileMap() {
    segments.lastSegment = -1;
    names.lastName = -1;
  }
  int16_t NameEntry(const std::string& name) {
    for (int i = 0; i <= names.lastName; ++i) {
      if (name == names.entries[i]) return static_cast<int16_t>(i);
    }
    ++names.lastName;
    std::strncpy(names.entries[names.lastName], name.c_str(), street::kNameMaxLength);
    return names.lastName;
  }
};

int16_t MapUnit(double world, double origin, double scale) {
  return static_cast<int16_t>(std::llround((world - origin) / scale));
}

// Each segment cut at the seams it crosses, every piece in the tile of its
// middle, its ends rounded to that tile's grid.
void CutIntoTiles(const std::vector<WorldLine>& lines, TileMap (&tiles)[4]) {
  for (const WorldLine& line : lines) {
    for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
      const Point p = line.points[k], q = line.points[k + 1];
      std::vector<double> cuts = {0.0, 1.0};
      if ((p.x - kSeamX) * (q.x - kSeamX) < 0) cuts.push_back((kSeamX - p.x) / (q.x - p.x));
      if ((p.y - kSeamY) * (q.y - kSeamY) < 0) cuts.push_back((kSeamY - p.y) / (q.y - p.y));
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        auto at = [&](double t) { return Point{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; };
        Point a = at(cuts[c]), b = at(cuts[c + 1]);
        // A cut point lies on the seam exactly.
        if (c > 0 && std::fabs(a.x - kSeamX) < 1e-6) a.x = kSeamX;
        if (c > 0 && std::fabs(a.y - kSeamY) < 1e-6) a.y = kSeamY;
        if (c + 2 < cuts.size() && std::fabs(b.x - kSeamX) < 1e-6) b.x = kSeamX;
        if (c + 2 < cuts.size() && std::fabs(b.y - kSeamY) < 1e-6) b.y = kSeamY;
        const int t = TileOf(Point{(a.x + b.x) / 2, (a.y + b.y) / 2});
        const GeoTransform& g = kTiles[t].transform;
        TileMap& tile = tiles[t];
        street::StreetSegment& s = tile.segments.records[++tile.segments.lastSegment];
        s = street::StreetSegment{};
        s.coord1 = MapUnit(a.x, g.x0, g.scale);
        s.coord2 = MapUnit(a.y, g.y0, g.scale);
        s.coord3 = MapUnit(b.x, g.x0, g.scale);
        s.coord4 = MapUnit(b.y, g.y0, g.scale);
        s.nameIndex = tile.NameEntry(line.name);
        s.classBits = street::StoreClass(0, line.classNumber, 0);
      }
    }
  }
}

class TileViews : public StreetmapTest {
 protected:
  // The city in city/: the four tiles and the index. `edit` changes a
  // tile's map before it is written.
  void MakeCity(const std::function<void(int, TileMap&)>& edit = nullptr) {
    TileMap tiles[4];
    CutIntoTiles(CityLines(), tiles);
    std::filesystem::create_directories(dir_ / "city");
    streetmap::TileIndex index;
    index.title = "G\xC3\xB6teborg centrum";
    index.coordinateSystem = kUtm33;
    for (int t = 0; t < 4; ++t) {
      if (edit) edit(t, tiles[t]);
      street::MapInfo info = street::DefaultMapInfo();
      const std::string title = std::string("G\x94teborg centrum ") + kTiles[t].file;
      std::strncpy(info.title, title.c_str(), street::kTitleMaxLength);
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(street::EncodeStreetFile(street::kStreetHeaderText, tiles[t].segments, tiles[t].names, info, {},
                                           bytes));
      const std::string name = std::string("city/") + kTiles[t].file;
      dir_.Write(name, std::string(bytes.begin(), bytes.end()));
      const std::string stem = name.substr(0, name.size() - 4);
      dir_.Write(stem + ".wld", streetmap::FormatWorldFile(kTiles[t].transform));
      dir_.Write(stem + ".prj", std::string(kUtm33) + "\n");
      index.tiles.push_back(streetmap::TileEntry{kTiles[t].file, kTiles[t].extent, kTiles[t].transform,
                                                 tiles[t].segments.lastSegment + 1, tiles[t].names.lastName + 1});
      counts_[t] = tiles[t].segments.lastSegment + 1;
    }
    dir_.Write("city/index.geojson", streetmap::WriteTileIndex(index));
    dir_.Write("city/index.prj", std::string(kUtm33) + "\n");
  }
  int counts_[4] = {};
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(TileViews, TheCityIsCutAsWorkedOut) {
  MakeCity();
  EXPECT_EQ(counts_[0], 65);  // 2 x 10 east-west, 2 x 10 north-south, 25 of the arterial
  EXPECT_EQ(counts_[1], 65);
  EXPECT_EQ(counts_[2], 40);
  EXPECT_EQ(counts_[3], 40);
}

// 80 segments of class 4, 80 of class 5 and 50 of class 2; the names each
// tile holds: 5, 5, 4 and 4, of the city's 9. The box: the arterial's ends in x, the
// north-south streets' in y.
TEST_F(TileViews, InfoSumsTheTiles) {
  MakeCity();
  for (const char* input : {"city", "city/index.geojson"}) {
    CommandResult text = Streetmap({"info", input});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("title: G\xC3\xB6teborg centrum\ntiles: 4\nsegments: 210\nnames: 9 (18 entries in the tiles)\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("bounding box: x 319020 to 320980, y 6399050 to 6400950 (the world's units)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("coordinate system: WGS 84 / UTM zone 33N\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("classes: 2 (50) 4 (80) 5 (80)\n"), std::string::npos) << text.out;
  }
  CommandResult json = Streetmap({"info", "city", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  EXPECT_EQ(summary["source"], "tile directory");
  EXPECT_EQ(summary["tiles"], 4);
  EXPECT_EQ(summary["segments"], 210);
  EXPECT_EQ(summary["names"], 9);
  EXPECT_EQ(summary["name_entries"], 18);
  EXPECT_EQ(summary["bounding_box"]["x_min"], 319020.0);
  EXPECT_EQ(summary["bounding_box"]["y_max"], 6400950.0);
  EXPECT_EQ(summary["coordinate_system"]["name"], "WGS 84 / UTM zone 33N");
  ASSERT_EQ(summary["classes"].size(), 3u);
  EXPECT_EQ(summary["classes"][1]["class"], "4");
  EXPECT_EQ(summary["classes"][1]["segments"], 80);
  ASSERT_EQ(summary["tile_files"].size(), 4u);
  EXPECT_EQ(summary["tile_files"][3]["file"], "city/ne.str");
  EXPECT_EQ(summary["tile_files"][3]["segments"], 40);
}

// Every cut point meets its neighbour's (the arterial's within the coarser
// tile's 1/16 m, each rounded to its own grid): only the nine streets' 18
// real ends meet nothing. SW's cut of KUNGSGATAN lies at (16000, -8000).
TEST_F(TileViews, CheckFindsNoSeamFaultInTheSplitCity) {
  MakeCity();
  CommandResult result = Streetmap({"check", "city"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("lies on the edge"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("end point (16000, -8000)"), std::string::npos) << result.err;
  // Today's faults of each tile stay, named with the tile: KUNGSGATAN's west end.
  EXPECT_NE(result.err.find("city/sw.str: warning: segment 1: end point (-14400, -8000) meets no other segment\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(Occurrences(result.err, "meets no other segment"), 18u) << result.err;
  EXPECT_NE(result.err.find("streetmap: 0 errors, 18 warnings in city (4 tiles)\n"), std::string::npos) << result.err;
}

// KUNGSGATAN's first piece in SE moved 5 m east off the seam: SW's cut end
// meets nothing across it (one seam fault, naming both tiles), and SE's
// moved end is an end that meets nothing inside its tile.
TEST_F(TileViews, CheckFindsTheSeamWhereARoadNoLongerMeetsItsNeighbour) {
  MakeCity([](int t, TileMap& tile) {
    if (t != 1) return;
    for (int i = 0; i <= tile.segments.lastSegment; ++i) {
      street::StreetSegment& s = tile.segments.records[i];
      if (s.coord1 == -8000 && s.coord2 == -4000) s.coord1 = static_cast<int16_t>(-8000 + 5 * 16);
    }
  });
  CommandResult result = Streetmap({"check", "city"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Occurrences(result.err, "lies on the edge"), 1u) << result.err;
  EXPECT_NE(result.err.find("city/sw.str: warning: segment 10: end point (16000, -8000) (320000, 6399250 in the "
                            "world) lies on the edge with city/se.str and meets none of its end points\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("city/se.str: warning: segment 1: end point (-7920, -4000) meets no other segment\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("streetmap: 0 errors, 20 warnings in city (4 tiles)\n"), std::string::npos) << result.err;
}

// The NE tile's world file moved 100 m east of the index's transform: its
// roads then lie past its extent, its cut ends off the seam (SW's cut ends
// on the seam with NE meet nothing there), and check says why.
TEST_F(TileViews, CheckTellsATileWhoseWorldFileIsNotTheIndexs) {
  MakeCity();
  GeoTransform moved = kTiles[3].transform;
  moved.x0 += 100;
  dir_.Write("city/ne.wld", streetmap::FormatWorldFile(moved));
  CommandResult result = Streetmap({"check", "city"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("city/ne.str: warning: its world file places it by 320600,6400500,0.03125, where the "
                            "index city/index.geojson says 320500,6400500,0.03125; the world file is taken\n"),
            std::string::npos)
      << result.err;
  // VASAGATAN's and ÖSTRA HAMNGATAN's east ends (320950 + 100) pass x
  // 321000; the rest of the tile stays inside.
  EXPECT_NE(result.err.find("city/ne.str: warning: 2 end points outside the tile's extent in the index (x 320000 "
                            "to 321000, y 6400000 to 6401000)\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("lies on the edge with city/ne.str"), std::string::npos) << result.err;
}

// A tile that is not a street file is an error of its own; its neighbours'
// cut ends against it are not told as seams besides.
TEST_F(TileViews, ATileThatIsNotAStreetFileIsAnErrorAndNoSeam) {
  MakeCity();
  dir_.Write("city/nw.str", "Norra \xC3\xA4lvstranden\n");
  CommandResult result = Streetmap({"check", "city"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("city/nw.str: error: not a street file, where the index city/index.geojson has a tile\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("lies on the edge"), std::string::npos) << result.err;
}

TEST_F(TileViews, AMissingTileIsNamed) {
  MakeCity();
  std::filesystem::remove(dir_ / "city/ne.str");
  for (const char* command : {"check", "info", "draw"}) {
    std::vector<std::string> arguments = {command, "city"};
    if (std::string(command) == "draw") arguments.insert(arguments.end(), {"-o", "city.png"});
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_NE(result.err.find("city/ne.str"), std::string::npos) << command << ": " << result.err;
    EXPECT_FALSE(dir_.Exists("city.png"));
  }
}

// export reads the directory as check does: a tile that is not a street
// file, and one missing, are named in the same words; an index without
// its system in the text takes it from index.prj.
TEST_F(TileViews, ExportReadsTheTilesAsCheckDoes) {
  MakeCity();
  nlohmann::json index = nlohmann::json::parse(dir_.Read("city/index.geojson"));
  index.erase("crs");
  index.erase("coordinate_system");
  dir_.Write("city/index.geojson", index.dump());
  const CommandResult exported = Streetmap({"export", "city/", "-o", "city.gpkg"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const CommandResult info = RunCommand("/usr/bin/ogrinfo", {"-ro", "-so", "city.gpkg", "streets"}, dir_.path());
  EXPECT_NE(info.out.find("UTM zone 33N"), std::string::npos) << info.out;

  dir_.Write("city/nw.str", "Norra \xC3\xA4lvstranden\n");
  const CommandResult text = Streetmap({"export", "city", "-o", "text.gpkg"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.err.find("city/nw.str: error: not a street file, where the index city/index.geojson has a tile\n"),
            std::string::npos)
      << text.err;
  std::filesystem::remove(dir_ / "city/ne.str");
  const CommandResult missing = Streetmap({"export", "city", "-o", "missing.gpkg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("city/ne.str"), std::string::npos) << missing.err;
  EXPECT_FALSE(dir_.Exists("text.gpkg"));
  EXPECT_FALSE(dir_.Exists("missing.gpkg"));
}

// The frame of 1000 pixels: the map's box (1960 x 1900 m) in the area of
// 952 pixels inside the margins, 0.4857 pixels a metre; its centre (320000,
// 6400000) at the area's centre (500, 36 + 24 + 923 / 2). KUNGSGATAN
// crosses the x seam at picture row 885.8, LILLA TORGET the y seam at
// column 378.6: both are drawn whole through the seam, and beside them is
// nothing.
TEST_F(TileViews, DrawIsOnePictureWhoseRoadsRunAcrossTheSeams) {
  MakeCity();
  CommandResult result = Streetmap({"draw", "city", "-o", "city.png", "--width", "1000", "--no-labels"});
  ASSERT_EQ(result.status, 0) << result.err;
  Pixels pixels;
  std::string error;
  ASSERT_TRUE(ReadPng(dir_.Read("city.png"), pixels, error)) << error;
  ASSERT_EQ(pixels.width, 1000);
  const double scale = 952.0 / 1960;
  const double centreY = 36 + 24 + 923 / 2.0;
  auto pictureX = [&](double x) { return 500 + (x - kSeamX) * scale; };
  auto pictureY = [&](double y) { return centreY - (y - kSeamY) * scale; };
  const streetmap::MapStyle style;
  const int row = static_cast<int>(pictureY(6399250));
  ASSERT_EQ(row, 885);
  for (int x = int(pictureX(kSeamX - 30)); x <= int(pictureX(kSeamX + 30)); ++x) {
    EXPECT_EQ(pixels.At(x, row), style.ForClass(4).colour) << "x " << x;
    EXPECT_EQ(pixels.At(x, row - 20), streetmap::kBackgroundColour) << "x " << x;
  }
  const int column = static_cast<int>(pictureX(319750));
  ASSERT_EQ(column, 378);
  for (int y = int(pictureY(kSeamY + 30)); y <= int(pictureY(kSeamY - 30)); ++y) {
    EXPECT_EQ(pixels.At(column, y), style.ForClass(5).colour) << "y " << y;
    EXPECT_EQ(pixels.At(column + 20, y), streetmap::kBackgroundColour) << "y " << y;
  }
}

// With --tiles the frame holds the tiles' extents (2000 m in 952 pixels,
// the centre at row 36 + 24 + 476), and the x seam is outlined at column
// 500 between the northern streets, where the plain picture has nothing.
TEST_F(TileViews, TilesOutlinesEachTile) {
  MakeCity();
  ASSERT_EQ(Streetmap({"draw", "city", "-o", "outlined.png", "--width", "1000", "--tiles", "--no-labels"}).status, 0);
  ASSERT_EQ(Streetmap({"draw", "city", "-o", "plain.png", "--width", "1000", "--no-labels"}).status, 0);
  Pixels outlined, plain;
  std::string error;
  ASSERT_TRUE(ReadPng(dir_.Read("outlined.png"), outlined, error)) << error;
  ASSERT_TRUE(ReadPng(dir_.Read("plain.png"), plain, error)) << error;
  const int outlinedRow = 36 + 24 + 476 - static_cast<int>(500 * 952.0 / 2000);
  int marked = 0;
  for (int y = outlinedRow - 20; y <= outlinedRow + 20; ++y) {
    marked += outlined.At(500, y) != streetmap::kBackgroundColour || outlined.At(499, y) != streetmap::kBackgroundColour;
  }
  EXPECT_GT(marked, 10);
  const int plainRow = static_cast<int>(36 + 24 + 923 / 2.0 - 500 * 952.0 / 1960);
  for (int y = plainRow - 20; y <= plainRow + 20; ++y) {
    EXPECT_EQ(plain.At(500, y), streetmap::kBackgroundColour) << "y " << y;
    EXPECT_EQ(plain.At(499, y), streetmap::kBackgroundColour) << "y " << y;
  }
  CommandResult street = Streetmap({"draw", "city/sw.str", "-o", "one.png", "--tiles"});
  EXPECT_EQ(street.status, 2);
  EXPECT_NE(street.err.find("--tiles: city/sw.str is not a tile directory"), std::string::npos) << street.err;
}

// A tile's name with letters that DejaVu Sans lacks is drawn in the fonts
// fontconfig finds for them, the directory's SVG and page all the same.
TEST_F(TileViews, ANameWithLettersTheFontLacksIsDrawnAllTheSame) {
  MakeCity([](int t, TileMap& tile) {
    for (int i = 0; i <= tile.names.lastName; ++i) {
      const std::string name = "\xC3\x85v\xC3\xA4gen " + std::to_string(t) + std::to_string(i);
      std::strncpy(tile.names.entries[i], name.c_str(), street::kNameMaxLength);
    }
    if (t == 0) std::strncpy(tile.names.entries[0], "\xE6\x9D\xB1\xE4\xBA\xAC ST", street::kNameMaxLength);
  });
  for (const char* out : {"city.svg", "city.html"}) {
    const CommandResult run = Streetmap({"draw", "city", "--encoding", "UTF-8", "--width", "1000", "-o", out});
    ASSERT_EQ(run.status, 0) << out << ": " << run.err;
    EXPECT_EQ(run.err, "") << out;
    EXPECT_NE(dir_.Read(out).find(">\xE6\x9D\xB1\xE4\xBA\xAC ST</text>"), std::string::npos) << out;
    EXPECT_NE(dir_.Read(out).find(">\xC3\x85v\xC3\xA4gen 01</text>"), std::string::npos) << out;
  }
}

// The x seam is the edge of four tiles, drawn once: between the northern
// streets (rows 250 m either side of y 6400500, 119 pixels) it is one
// pixel wide and dashed as every outline is, 6 pixels drawn and 4 left in
// turn; drawn twice out of step, its dashes ran together.
TEST_F(TileViews, AnEdgeThatTilesShareIsOneDashedLine) {
  MakeCity();
  ASSERT_EQ(Streetmap({"draw", "city", "-o", "outlined.png", "--width", "1000", "--tiles", "--no-labels"}).status, 0);
  Pixels pixels;
  std::string error;
  ASSERT_TRUE(ReadPng(dir_.Read("outlined.png"), pixels, error)) << error;
  const int middleRow = 36 + 24 + 476 - static_cast<int>(500 * 952.0 / 2000);
  auto marked = [&](int x, int y) { return pixels.At(x, y) != streetmap::kBackgroundColour; };
  const int column = marked(500, middleRow) || marked(500, middleRow + 5) ? 500 : 499;
  int longestDash = 0, longestGap = 0, dashes = 0, run = 0;
  bool inDash = false;
  for (int y = middleRow - 50; y <= middleRow + 50; ++y) {
    EXPECT_FALSE(marked(column - 1, y)) << "y " << y;
    EXPECT_FALSE(marked(column + 1, y)) << "y " << y;
    if (marked(column, y) != inDash) {
      inDash = !inDash;
      dashes += inDash;
      run = 0;
    }
    ++run;
    (inDash ? longestDash : longestGap) = std::max(inDash ? longestDash : longestGap, run);
  }
  EXPECT_GE(dashes, 9);
  EXPECT_LE(longestDash, 7);
  EXPECT_GE(longestGap, 3);
}

// A layer of 7,200 segments (a grid of 60 streets each way, 61 vertices
// 50 m apart) and a curved arterial, as GeoJSON in UTM metres: import
// --split cuts it into tiles, and check of the directory finds every cut
// joined.
TEST_F(TileViews, CheckOfAnImportedSplitFindsEveryCutJoined) {
  nlohmann::json features = nlohmann::json::array();
  const char* names[] = {"Kungsgatan", "Drottninggatan", "Östra Hamngatan", "Södra Allégatan", "Åvägen",
                         "Källargatan"};
  for (int i = 0; i < 60; ++i) {
    nlohmann::json eastWest = nlohmann::json::array(), northSouth = nlohmann::json::array();
    for (int k = 0; k <= 60; ++k) {
      eastWest.push_back({319007 + 50 * k, 6399003 + 50 * i});
      northSouth.push_back({319007 + 50 * i, 6399003 + 50 * k});
    }
    features.push_back({{"type", "Feature"},
                        {"properties", {{"name", std::string(names[i % 6]) + " " + std::to_string(i)}, {"class", "4"}}},
                        {"geometry", {{"type", "LineString"}, {"coordinates", eastWest}}}});
    features.push_back({{"type", "Feature"},
                        {"properties", {{"name", std::string(names[(i + 3) % 6]) + " N" + std::to_string(i)}, {"class", "5"}}},
                        {"geometry", {{"type", "LineString"}, {"coordinates", northSouth}}}});
  }
  nlohmann::json arterial = nlohmann::json::array();
  for (int k = 0; k < 300; ++k) arterial.push_back({319000 + 10 * k, 6399800 + 300 * std::sin(k / 40.0)});
  features.push_back({{"type", "Feature"},
                      {"properties", {{"name", "Södra Vägen"}, {"class", "2"}}},
                      {"geometry", {{"type", "LineString"}, {"coordinates", arterial}}}});
  const nlohmann::json layer = {{"type", "FeatureCollection"},
                                {"crs", {{"type", "name"}, {"properties", {{"name", "urn:ogc:def:crs:EPSG::32633"}}}}},
                                {"features", features}};
  dir_.Write("roads.geojson", layer.dump());
  CommandResult split = Streetmap({"import", "roads.geojson", "--split", "city"});
  ASSERT_EQ(split.status, 0) << split.err;
  CommandResult check = Streetmap({"check", "city"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err.find("lies on the edge"), std::string::npos) << check.err;
  const nlohmann::json index = nlohmann::json::parse(dir_.Read("city/index.geojson"));
  ASSERT_GE(index["features"].size(), 4u);
  EXPECT_NE(check.err.find(" in city (" + std::to_string(index["features"].size()) + " tiles)\n"), std::string::npos)
      << check.err;
}

}  // namespace
}  // namespace street_test
