// Writes the largest map as streets.txt and mapinfo.txt into a directory.
// Usage: make_bench_map DIRECTORY
#include <cstdio>
#include <string>

#include "bench/bench_map.h"

namespace {

// Binary mode keeps the CR LF ends of the map text as they are, and an existing file is replaced.
// A failed write can leave part of the file behind.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Bytes still buffered are written only at fclose, so a full disk may first show here.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_map DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  const street_bench::BenchMap map = street_bench::MakeLargestMap();
  if (!WriteWhole(directory + "/streets.txt", map.streetText) ||
      !WriteWhole(directory + "/mapinfo.txt", map.mapInfo)) {
    std::fprintf(stderr, "make_bench_map: cannot write into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
