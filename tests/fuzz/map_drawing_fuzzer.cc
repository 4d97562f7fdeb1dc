// Any bytes as a street file (or a street text file, told apart as the
// command tells them) drawn to a recording surface with the options the
// last byte picks: no crash, the placed labels never overlap and never
// read upside down, and the web page's hover lines are whole UTF-8.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "streetmap/io/code_page.h"
#include "streetmap/draw/html_page.h"
#include "streetmap/draw/map_drawing.h"
#include "streetmap/check/map_faults.h"
#include "streetmap/check/street_map.h"

namespace {

// Tests the shape of each sequence only: a lead byte gives the length, and the bytes after it must
// be 10xxxxxx. For E2 94 80, 0xE2 >> 4 is 14, so the length is 3 and two such bytes must follow.
bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Length 0 marks a byte that cannot lead, such as 0x80. The size test must come before the
    // loop, which would otherwise read past the end of a cut-off sequence.
    if (length == 0 || text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static std::unique_ptr<streetmap::CodePage> codePage = [] {
    std::string error;
    return streetmap::CodePage::Open(streetmap::kDefaultCodePage, error);
  }();
  FUZZ_CHECK(codePage != nullptr);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The last byte stays part of the map bytes too, and its bits overlap in use: bit 0 adds to the
  // size and also turns addresses on. Empty input gives 0.
  const unsigned choice = size > 0 ? data[size - 1] : 0;

  streetmap::DiagnosticList report;
  const streetmap::StreetMap map = streetmap::ReadMapInput(bytes, "fuzz", std::nullopt, "", report);
  // Drawn whatever was reported: the drawing must stand any tables.
  const int segments = std::clamp(map.segments->lastSegment + 1, 0, street::kSegmentCapacity);
  const int names = std::clamp(map.names->lastName + 1, 0, street::kNameCapacity);
  streetmap::MapTexts texts;
  texts.title = codePage->ToUtf8(std::string_view(map.info.title, strnlen(map.info.title, sizeof map.info.title)));
  for (int i = 0; i < names; ++i) {
    texts.names.push_back(codePage->ToUtf8(std::string_view(map.names->entries[i], strnlen(map.names->entries[i], 30))));
  }
  streetmap::DrawOptions options;
  // Choice 0x13 gives width 64 + 3 * 40 = 184 and height 0, with addresses and the hover page on.
  options.width = 64 + static_cast<int>(choice & 0x0F) * 40;
  options.height = choice & 0x10 ? 0 : 64 + static_cast<int>(choice & 0x0F) * 30;
  options.yDown = choice & 0x20;
  options.labels = !(choice & 0x40);
  options.check = choice & 0x80;
  options.addresses = choice & 0x01;
  if (options.addresses) {
    for (int i = 0; i < segments; ++i) texts.addressEnds.emplace_back(std::to_string(i), "\xE2\x94\x80");
  }
  std::vector<streetmap::MapFault> faults;
  if (options.check) faults = streetmap::FindMapFaults(*map.segments, *map.names);

  streetmap::Drawing drawing;
  std::string error;
  FUZZ_CHECK(streetmap::DrawMap(map, texts, faults, streetmap::PictureFormat::recording, options, drawing, error));
  std::vector<const streetmap::LabelPlacement*> placed;
  for (const streetmap::LabelPlacement& label : drawing.labels) {
    // A cosine of zero or more keeps the text within a quarter turn of level; the slack allows for
    // rounding at exactly vertical.
    FUZZ_CHECK(std::cos(label.angle) >= -1e-12);
    if (label.outcome != streetmap::LabelOutcome::placed) continue;
    // Comparing with the labels placed earlier tests each pair once.
    for (const streetmap::LabelPlacement* other : placed) FUZZ_CHECK(!streetmap::LabelsOverlap(label, *other));
    placed.push_back(&label);
  }
  if (choice & 0x02) {
    std::vector<streetmap::HoverSegment> hover;
    const auto toUtf8 = [](std::string_view text) { return codePage->ToUtf8(text); };
    // The positions are the same for every segment, as only the text is under test here.
    for (int i = 0; i < segments; ++i) hover.push_back({{0, 0}, {1, 1}, 8, streetmap::SegmentLineText(map, i, toUtf8)});
    const std::string page = streetmap::MakeHtmlPage("<svg viewBox=\"0 0 1 1\"></svg>", texts.title, hover);
    FUZZ_CHECK(ValidUtf8(page));
  }
  return 0;
}
