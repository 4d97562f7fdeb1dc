// Writes a real-size road layer as GeoJSON, as an OpenStreetMap extract of
// a city holds one: a grid of 51 by 51 streets around 59.33 N 18.07 E in
// longitude and latitude, each block of each street a way of 21 vertices on
// a gentle curve (100,000 segments in all), with highway, name, ref, oneway
// and maxspeed tags, names with å, ä, ö and é, unnamed service roads, and
// OpenStreetMap's @id.
// With SEGMENTS, a city of that many segments instead, for the split: the
// grid as large as it takes (the last street cut short where the count is
// reached), nine in ten of the segments, and four arterials on arcs about
// the centre with long names the rest.
// Usage: make_bench_roads FILE [SEGMENTS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kStreets = 51;          // in each direction
constexpr int kVerticesPerWay = 21;   // 20 segments a block
constexpr double kLatitude = 59.30;   // the grid's south-west corner
constexpr double kLongitude = 18.00;
constexpr double kBlockMetres = 100.0;
constexpr double kMetresPerDegree = 111320.0;

constexpr const char* kStems[] = {"Sveavägen", "Götgatan", "Åsögatan", "Hornsgatan", "Ölandsgatan",
                                  "Rosenlundsgatan", "Bellmansgatan", "Högbergsgatan", "Renstiernas gata",
                                  "Väster Långgatan", "Café Öster", "Skånegatan"};
constexpr const char* kHighways[] = {"primary", "secondary", "tertiary", "residential", "residential",
                                     "residential", "living_street", "service", "unclassified", "residential"};

void Vertex(std::FILE* out, double lon, double lat, bool first) {
  std::fprintf(out, "%s[%.7f,%.7f]", first ? "" : ",", lon, lat);
}

}  // namespace

// The city of `segments` segments: blocks of the grid in rows, then the
// arterials, each an arc of a quarter of the tenth left over.
void WriteCity(std::FILE* out, long segments) {
  const long arterialSegments = segments / 10;
  const long gridSegments = segments - arterialSegments;
  const int perBlock = kVerticesPerWay - 1;
  int streets = 2;
  while (2L * streets * (streets - 1) * perBlock < gridSegments) ++streets;
  const double latStep = kBlockMetres / kMetresPerDegree;
  const double lonStep = latStep / std::cos(kLatitude * M_PI / 180.0);
  std::fprintf(out, "{\"type\":\"FeatureCollection\",\"features\":[\n");
  long id = 23000000;
  long written = 0;
  bool firstFeature = true;
  auto start = [&](const char* highway, const std::string& name) {
    std::fprintf(out, "%s{\"type\":\"Feature\",\"properties\":{\"@id\":\"way/%ld\",\"highway\":\"%s\"",
                 firstFeature ? "" : ",\n", id++, highway);
    firstFeature = false;
    if (!name.empty()) std::fprintf(out, ",\"name\":\"%s\"", name.c_str());
    std::fprintf(out, "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[");
  };
  for (int direction = 0; direction < 2 && written < gridSegments; ++direction) {
    for (int street = 0; street < streets && written < gridSegments; ++street) {
      const char* highway = kHighways[(street * 7 + direction * 3) % 10];
      std::string name;
      if (std::string(highway) != "service") {
        name = std::string(kStems[(street + direction * 5) % 12]) + " " + std::to_string(street / 12 + 1) +
               (direction == 0 ? " Ö" : " V");
      }
      for (int block = 0; block + 1 < streets && written < gridSegments; ++block) {
        start(highway, name);
        const int vertices = static_cast<int>(std::min<long>(kVerticesPerWay, gridSegments - written + 1));
        for (int v = 0; v < vertices; ++v) {
          const double along = block + static_cast<double>(v) / perBlock;
          const double bend = 4.0 * std::sin(M_PI * v / perBlock) / kBlockMetres;
          const double east = direction == 0 ? along : street + bend;
          const double north = direction == 0 ? street + bend : along;
          Vertex(out, kLongitude + east * lonStep, kLatitude + north * latStep, v == 0);
        }
        written += vertices - 1;
        std::fprintf(out, "]}}");
      }
    }
  }
  const char* arterials[] = {"Norra Länken Ålstensvägen", "Södra Väderkvarnsleden", "Östra Järnvägsgatan",
                             "Västra Strömgatan"};
  const double centre = (streets - 1) / 2.0;
  for (int a = 0; a < 4; ++a) {
    const long count = a < 3 ? arterialSegments / 4 : arterialSegments - 3 * (arterialSegments / 4);
    if (count < 1) continue;
    start(a % 2 == 0 ? "primary" : "secondary", arterials[a]);
    const double radius = centre * (0.35 + 0.15 * a);
    for (long v = 0; v <= count; ++v) {
      const double angle = a * 1.3 + 4.5 * static_cast<double>(v) / count;
      Vertex(out, kLongitude + (centre + radius * std::cos(angle)) * lonStep,
             kLatitude + (centre + radius * std::sin(angle)) * latStep, v == 0);
    }
    std::fprintf(out, "]}}");
  }
  std::fprintf(out, "\n]}\n");
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_bench_roads FILE [SEGMENTS]\n");
    return 2;
  }
  const long segments = argc == 3 ? std::atol(argv[2]) : 0;
  if (argc == 3 && segments < 10) {
    std::fprintf(stderr, "make_bench_roads: SEGMENTS: a count of at least 10\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_bench_roads: cannot write %s\n", argv[1]);
    return 1;
  }
  if (segments > 0) {
    WriteCity(out, segments);
    if (std::fclose(out) != 0) {
      std::fprintf(stderr, "make_bench_roads: cannot write %s\n", argv[1]);
      return 1;
    }
    return 0;
  }
  const double latStep = kBlockMetres / kMetresPerDegree;
  const double lonStep = latStep / std::cos(kLatitude * M_PI / 180.0);
  std::fprintf(out, "{\"type\":\"FeatureCollection\",\"features\":[\n");
  long id = 23000000;
  bool firstFeature = true;
  for (int direction = 0; direction < 2; ++direction) {
    for (int street = 0; street < kStreets; ++street) {
      const int kind = (street * 7 + direction * 3) % 10;
      const char* highway = kHighways[kind];
      std::string name;
      if (std::string(highway) != "service") {
        name = std::string(kStems[(street + direction * 5) % 12]);
        if (street >= 12) {
          name += ' ';
          name += std::to_string(street / 12 + 1);
        }
      }
      for (int block = 0; block + 1 < kStreets; ++block) {
        std::fprintf(out, "%s{\"type\":\"Feature\",\"properties\":{\"@id\":\"way/%ld\",\"highway\":\"%s\"",
                     firstFeature ? "" : ",\n", id++, highway);
        firstFeature = false;
        if (!name.empty()) std::fprintf(out, ",\"name\":\"%s\"", name.c_str());
        if (kind == 0) std::fprintf(out, ",\"ref\":\"%d\"", 200 + street);
        if (kind < 3) std::fprintf(out, ",\"maxspeed\":\"%d\",\"oneway\":\"%s\"", 50 - 10 * kind, street % 2 ? "yes" : "no");
        std::fprintf(out, "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[");
        for (int v = 0; v < kVerticesPerWay; ++v) {
          const double along = block + static_cast<double>(v) / (kVerticesPerWay - 1);
          // Up to 4 m off the straight line between the junctions, none at them.
          const double bend = 4.0 * std::sin(M_PI * v / (kVerticesPerWay - 1)) / kBlockMetres;
          double east = direction == 0 ? along : street + bend;
          double north = direction == 0 ? street + bend : along;
          Vertex(out, kLongitude + east * lonStep, kLatitude + north * latStep, v == 0);
        }
        std::fprintf(out, "]}}");
      }
    }
  }
  std::fprintf(out, "\n]}\n");
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "make_bench_roads: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
