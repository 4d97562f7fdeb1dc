/*
 * Pins down, byte for byte, the text made of a MapInfo: a title line and five lines of labelled
 * numbers, ended by CR LF. Some tests send all six lines through the writer into a file in memory.
 * The others format a single line by its index into a buffer of kMapInfoLineSize bytes and go by
 * the length returned.
 */
#include "mapdump/map_info_writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "common/map_info_codec.h"
#include "common/street_tables.h"
#include "support/memory_file.h"

namespace mapdump {
namespace {

using street::MapInfo;
using street_test::MemoryFile;

std::string Written(const MapInfo& info) {
  MemoryFile file;
  EXPECT_TRUE(WriteMapInfoLines(info, file));
  return file.bytes();
}

TEST(MapInfoWriter, DefaultValues) {
  EXPECT_EQ(Written(street::DefaultMapInfo()),
            "  \r\n"
            "1.00   (mileage scale) \r\n"
            "32000 32000  (boundaries) \r\n"
            "0.25   (travel cost  $/mile) \r\n"
            "30.00   (mileage   mi/gal)\r\n"
            "10.00 30.00 55.00  (speed: Highway, surface street, other) \r\n");
}

TEST(MapInfoWriter, ValuesRoundedToTwoDecimals) {
  MapInfo info{};
  std::strcpy(info.title, "Lakeside Township, street map");
  info.mileageScale = 2.345678;
  info.boundary1 = -5;
  info.boundary2 = -32768;
  info.travelCost = 0;
  // Rounds to zero but keeps its sign in the text, as "-0.00".
  info.mileage = -0.004;
  info.speedHighway = 0.125;  // exactly half way: rounded to even
  info.speedSurface = 99999.999;
  info.speedOther = 1e7;
  EXPECT_EQ(Written(info),
            "Lakeside Township, street map\r\n"
            "2.35   (mileage scale) \r\n"
            "-5 -32768  (boundaries) \r\n"
            "0.00   (travel cost  $/mile) \r\n"
            "-0.00   (mileage   mi/gal)\r\n"
            "0.12 100000.00 10000000.00  (speed: Highway, surface street, other) \r\n");
}

TEST(MapInfoWriter, TitleLineAsItStands) {
  MapInfo info = street::DefaultMapInfo();
  char line[street::kMapInfoLineSize];
  info.title[0] = '\0';
  ASSERT_EQ(street::FormatMapInfoLine(info, 0, line), 2u);
  EXPECT_STREQ(line, "\r\n");

  std::memset(info.title, 'x', street::kTitleMaxLength);  // 95 characters
  // memset leaves no zero byte behind the 95 characters, so the end is set by hand.
  info.title[street::kTitleMaxLength] = '\0';
  EXPECT_EQ(std::string(line, street::FormatMapInfoLine(info, 0, line)), std::string(95, 'x') + "\r\n");

  // Every line feed of a text file line is written as CR LF.
  std::strcpy(info.title, "a\tb\nc");
  EXPECT_EQ(std::string(line, street::FormatMapInfoLine(info, 0, line)), "a\tb\r\nc\r\n");

  // Line indexes run from 0 to 5; one outside them gives length 0.
  EXPECT_EQ(street::FormatMapInfoLine(info, 6, line), 0u);
  EXPECT_EQ(street::FormatMapInfoLine(info, -1, line), 0u);
}

TEST(MapInfoWriter, TheLargestRealsFitTheirLine) {
  MapInfo info = street::DefaultMapInfo();
  info.speedHighway = info.speedSurface = info.speedOther = -DBL_MAX;
  char line[street::kMapInfoLineSize];
  // The call fills the buffer before the string constructor copies from it, as arguments are
  // evaluated first.
  std::string text(line, street::FormatMapInfoLine(info, 5, line));
  // "-" and 309 digits, then ".00", three times.
  ASSERT_EQ(text.size(), 3 * 313 + 2 + std::strlen("  (speed: Highway, surface street, other) \r\n"));
  EXPECT_EQ(text.substr(text.size() - 4), ") \r\n");
}

TEST(MapInfoWriter, AFailedWriteStopsAndKeepsTheLinesBefore) {
  MemoryFile file;
  // The first two lines take 4 + 25 = 29 bytes; the boundaries line of 28 would end at 57, past
  // the limit, and no part of it may appear.
  file.writeLimit = 40;  // room for the title line and the mileage scale line
  EXPECT_FALSE(WriteMapInfoLines(street::DefaultMapInfo(), file));
  EXPECT_EQ(file.bytes(), "  \r\n1.00   (mileage scale) \r\n");
}

}  // namespace
}  // namespace mapdump
