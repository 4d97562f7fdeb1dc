/*
 * Checks the encoders that turn a segment, the header text, the title and the map parameters into
 * fixed runs of bytes. The expected bytes are written out by hand, so byte order, zero fill and
 * size limits are pinned independently of the codec. A parameter block is made in two steps on one
 * buffer: the title is encoded first and the parameter text is then laid over it, so the order of
 * those calls decides what stands behind the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/street_file_codec.h"

namespace street {
namespace {

std::string Block(const uint8_t (&block)[kBlockSize]) {
  return std::string(reinterpret_cast<const char*>(block), kBlockSize);
}

TEST(StreetFileEncode, SegmentRecordOfTheOverviewExample) {
  StreetSegment segment{};
  segment.coord1 = 120;
  segment.coord2 = 340;
  segment.coord3 = 180;
  segment.coord4 = 340;
  segment.nameIndex = 0;
  segment.classBits = StoreClass(0, 12, 2);
  // The record holds coord1, coord3, coord2, coord4, not the order of the struct, each low byte
  // first: 340 is 0x0154, so 84, 1.
  const uint8_t kMainSt[12] = {120, 0, 180, 0, 84, 1, 84, 1, 0, 0, 12, 2};
  uint8_t bytes[12];
  EncodeSegmentRecord(segment, bytes);
  EXPECT_EQ(0, std::memcmp(bytes, kMainSt, 12));

  segment.coord1 = -32768;
  segment.nameIndex = -1;
  EncodeSegmentRecord(segment, bytes);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[9], 0xFF);
}

TEST(StreetFileEncode, HeaderAndTitleBlocks) {
  uint8_t block[kBlockSize];
  EncodeHeaderBlock(kStreetHeaderText, block);
  EXPECT_EQ(Block(block), std::string("Street File Version 2.0") + std::string(77, '\0'));
  // The title ends at the carriage return, and "side" must not reach the block.
  char title[kTitleSize] = "North\rside";
  EncodeTitleBlock(title, block);
  EXPECT_EQ(Block(block), std::string("North") + std::string(95, '\0'));
}

TEST(StreetFileEncode, DefaultParameterText) {
  uint8_t block[kBlockSize] = {};
  ASSERT_TRUE(FormatParameterBlock(DefaultMapInfo(), block));
  const std::string text =
      "1.000000 32000 32000 0.250000 30.000000 10.000000 30.000000 55.000000 ";
  ASSERT_EQ(text.size(), 70u);
  EXPECT_EQ(Block(block), text + std::string(30, '\0'));
}

TEST(StreetFileEncode, ParameterTextOverAnEightyCharacterTitle) {
  MapInfo info = DefaultMapInfo();
  std::string title;
  for (int i = 0; i < 80; ++i) title += static_cast<char>('0' + i % 10);
  std::memset(info.title, 0, sizeof info.title);
  std::memcpy(info.title, title.data(), title.size());
  uint8_t block[kBlockSize];
  EncodeTitleBlock(info.title, block);
  ASSERT_TRUE(FormatParameterBlock(info, block));
  // The text fills bytes 0 to 69 and its zero byte lands on 70. Title characters 71 to 79 survive
  // behind it.
  EXPECT_EQ(block[70], 0);
  EXPECT_EQ(Block(block).substr(71, 9), title.substr(71, 9));
  EXPECT_EQ(Block(block).substr(80), std::string(20, '\0'));
}

TEST(StreetFileEncode, RefusesParametersThatDoNotFit) {
  // Each real of a million takes 14 characters: the default text of 70
  // grows by 6, 6, 5, 5, 5 and 5 as the six reals grow.
  MapInfo info = DefaultMapInfo();
  uint8_t block[kBlockSize];
  double* reals[] = {&info.mileageScale, &info.travelCost,   &info.mileage,
                     &info.speedHighway, &info.speedSurface, &info.speedOther};
  for (int i = 0; i < 5; ++i) *reals[i] = 1e6;
  ASSERT_TRUE(FormatParameterBlock(info, block));
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(block)), 97u);
  info.speedOther = 1e6;
  // The fill makes any byte written by the three refused calls visible in the last check.
  std::memset(block, 'z', sizeof block);
  EXPECT_FALSE(FormatParameterBlock(info, block)) << "102 characters do not fit";

  MapInfo notANumber = DefaultMapInfo();
  notANumber.speedOther = std::nan("");
  EXPECT_FALSE(FormatParameterBlock(notANumber, block));
  notANumber.speedOther = HUGE_VAL;
  EXPECT_FALSE(FormatParameterBlock(notANumber, block));
  EXPECT_EQ(Block(block), std::string(100, 'z')) << "a refused text leaves the block alone";
}

}  // namespace
}  // namespace street
