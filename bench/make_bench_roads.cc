// Writes a real-size road layer as GeoJSON, as an OpenStreetMap extract of
// a city holds one: a grid of 51 by 51 streets around 59.33 N 18.07 E in
// longitude and latitude, each block of each street a way of 21 vertices on
// a gentle curve (100,000 segments in all), with highway, name, ref, oneway
// and maxspeed tags, names with å, ä, ö and é, unnamed service roads, and
// OpenStreetMap's @id.
// Usage: make_bench_roads FILE
#include <cmath>
#include <cstdio>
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_roads FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_bench_roads: cannot write %s\n", argv[1]);
    return 1;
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
