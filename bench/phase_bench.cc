// The in-process cost of each phase on the largest map, in memory, with no
// file or console in the way: street text parsing, street file encoding,
// street file decoding and street text formatting. Each benchmark also
// reports its time per segment (the "per_segment" counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_map.h"
#include "common/address_file.h"
#include "common/street_file_codec.h"
#include "common/file_utils.h"
#include "common/line_reader.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "mapdump/street_text_writer.h"

namespace {

// A file in memory whose storage is kept from one iteration to the next,
// so that no iteration pays for growing it.
class MemoryFile : public street::RandomAccess {
 public:
  MemoryFile() = default;
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes), length_(bytes.size()) {}

  // Rewinds for the next iteration. Without the contents only length_ drops to 0: the old bytes
  // stay in bytes_ as spare room, which is why Read and bytes() go by length_ and not by the size
  // of the string.
  void Reset(bool keepContents) {
    position_ = 0;
    if (!keepContents) length_ = 0;
  }
  std::string bytes() const { return bytes_.substr(0, length_); }

  int64_t Read(uint8_t* buffer, int64_t count) override {
    // The test comes before the subtraction because SeekTo may have put the position past the end,
    // where the unsigned difference would wrap. Such a read gives 0 bytes.
    std::size_t take =
        position_ < length_ ? std::min(length_ - position_, static_cast<std::size_t>(count)) : 0;
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    return static_cast<int64_t>(take);
  }
  int64_t Position() const override { return static_cast<int64_t>(position_); }
  bool Write(const uint8_t* data, int64_t count) override {
    std::size_t end = position_ + static_cast<std::size_t>(count);
    // At least doubles the storage, so that many small appends cause few reallocations. Three
    // records of 20 bytes give sizes 20, 40 and 80, while length_ ends at 60.
    if (end > bytes_.size()) bytes_.resize(std::max(end, 2 * bytes_.size()));
    std::memcpy(bytes_.data() + position_, data, static_cast<std::size_t>(count));
    position_ = end;
    // Writing over earlier bytes must not shorten the file, hence the maximum.
    length_ = std::max(length_, end);
    return true;
  }
  bool SeekTo(int64_t offset) override {
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  int64_t SeekEnd() override {
    position_ = length_;
    return static_cast<int64_t>(length_);
  }
  bool Close() override { return true; }

 private:
  std::string bytes_;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
};

// Tables of static lifetime, as in the programs.
street::SegmentTable segments;
street::NameTable names;
street::MapInfo mapInfo;
street::AddressRecord current;

void CountSegments(benchmark::State& state) {
  // The invariant rate is segments x iterations / time, and inverting it gives seconds per
  // segment: 1000 iterations over 4001 segments in 4.001 s show as 1 microsecond. The items
  // processed below give the opposite figure, segments per second.
  state.counters["per_segment"] =
      benchmark::Counter(street_bench::kBenchSegments,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * street_bench::kBenchSegments);
}

// Ends the whole process, so that no time is reported for a phase that failed.
[[noreturn]] void Abort(const char* what) {
  std::fprintf(stderr, "phase_bench: %s\n", what);
  std::abort();
}

// The tables and the address records of the largest map, as mapgen leaves them.
const std::string& AddressRecords() {
  // The lambda runs on the first call only. Besides giving the records it fills segments, names
  // and mapInfo, which the encoder and the formatter read.
  static const std::string records = [] {
    const street_bench::BenchMap map = street_bench::MakeLargestMap();
    MemoryFile text(map.streetText), addresses;
    static uint8_t readerBuffer[street::kTransferBufferSize];
    street::LineReader reader(readerBuffer);
    reader.Attach(text);
    street::AddressFile file;
    file.Attach(addresses);
    static char line[street::kStreetLineBufferSize];
    street::StreetTextResult result =
        street::ReadStreetLines(reader, segments, names, file, current, true, line);
    // lastSegment and lastName are indexes, so the counts are one higher: 4000 stands for 4001
    // segments. A map cut short without an error would otherwise make the later figures too low.
    if (result.error != street::StreetTextError::none ||
        segments.lastSegment + 1 != street_bench::kBenchSegments ||
        names.lastName + 1 != street_bench::kBenchNames) {
      Abort("the largest map was not read whole");
    }
    // The map information text of the largest map is not parsed here; the defaults stand in for
    // it.
    mapInfo = street::DefaultMapInfo();
    return addresses.bytes();
  }();
  return records;
}

// The street file up to the end of the parameter block, as mapgen encodes
// it before writing.
uint8_t headBytes[street::kLargestStreetFileHead];

// Encodes the global tables into headBytes and gives the length in use, which is the offset where
// the address records begin. The bytes of headBytes from there on are not part of the head.
std::size_t EncodeHead() {
  if (!street::EncodeStreetFileHead(street::kStreetHeaderText, segments, names, mapInfo, headBytes)) {
    Abort("parameters do not fit");
  }
  return static_cast<std::size_t>(street::StreetFileLayoutOf(segments, names).addressRecordsOffset);
}

void StreetTextParsing(benchmark::State& state) {
  // Checks once, outside the timing, that the map is read whole; the loop below looks only at the
  // error.
  AddressRecords();
  const std::string text = street_bench::MakeLargestMap().streetText;
  static char line[street::kStreetLineBufferSize];
  MemoryFile source(text), addresses;
  for (auto _ : state) {
    // The text is kept and read again from its start, while the records are written anew into
    // storage that has already grown.
    source.Reset(true);
    addresses.Reset(false);
    static uint8_t readerBuffer[street::kTransferBufferSize];
    street::LineReader reader(readerBuffer);
    reader.Attach(source);
    street::AddressFile file;
    file.Attach(addresses);
    street::StreetTextResult result =
        street::ReadStreetLines(reader, segments, names, file, current, true, line);
    if (result.error != street::StreetTextError::none) Abort("parsing failed");
    benchmark::DoNotOptimize(segments);
  }
  CountSegments(state);
}
BENCHMARK(StreetTextParsing);

void StreetFileEncoding(benchmark::State& state) {
  // Called for its effect on the tables, so that there is a full map to encode even when this
  // benchmark runs alone.
  AddressRecords();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeHead());
    benchmark::DoNotOptimize(headBytes);
  }
  CountSegments(state);
}
BENCHMARK(StreetFileEncoding);

void StreetFileDecoding(benchmark::State& state) {
  const std::size_t headLength = EncodeHead();
  // The records follow the head directly, as the head's length is their offset in the file.
  // Joining the two happens once, before the timing starts.
  MemoryFile source(std::string(reinterpret_cast<const char*>(headBytes), headLength) + AddressRecords());
  for (auto _ : state) {
    source.Reset(true);
    street::StreetFileLoad load;
    if (street::LoadStreetFile(source, segments, names, mapInfo, load) != street::LoadResult::ok) {
      Abort("decoding failed");
    }
    benchmark::DoNotOptimize(segments);
  }
  CountSegments(state);
}
BENCHMARK(StreetFileDecoding);

void StreetTextFormatting(benchmark::State& state) {
  // Getting the records also fills the tables that the writer reads below.
  MemoryFile addresses(AddressRecords()), out;
  for (auto _ : state) {
    addresses.Reset(true);
    out.Reset(false);
    street::AddressFile file;
    file.Attach(addresses);
    if (!mapdump::WriteStreetLines(segments, names, &file, current, out)) Abort("formatting failed");
  }
  CountSegments(state);
}
BENCHMARK(StreetTextFormatting);

}  // namespace

BENCHMARK_MAIN();
