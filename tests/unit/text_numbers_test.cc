/*
 * Runs tables of texts and numbers through the scanners, the real conversion and the integer
 * formatter. The scanners take a position by reference, move it past what they read and report
 * failure by returning false with the value untouched, so calls can follow one another along a
 * line. ConvertReal has no such report and gives 0 when no number stands at the start.
 */
#include "common/text_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace street {
namespace {

TEST(ScanInt16, FollowsTheIntegerRule) {
  struct Case {
    const char* text;
    bool ok;
    int16_t value;
    std::size_t end;
  };
  // Too large a number still succeeds and keeps its low 16 bits: 32768 becomes -32768 and 65537
  // becomes 1. A failed scan leaves pos at 0.
  const Case cases[] = {
      {"12", true, 12, 2},        {"  -7x", true, -7, 4},   {"\t\r\n\f3", true, 3, 5},
      {"+5", false, 0, 0},        {"-", false, 0, 0},       {"- 5", false, 0, 0},
      {"", false, 0, 0},          {"\v5", false, 0, 0},     {"32767", true, 32767, 5},
      {"-32768", true, -32768, 6}, {"32768", true, -32768, 5}, {"65537", true, 1, 5},
      {"12b", true, 12, 2},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    int16_t value = 99;
    EXPECT_EQ(ScanInt16(c.text, pos, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(ScanInt32, KeepsTheLowThirtyTwoBits) {
  std::size_t pos = 0;
  int32_t value = 0;
  // 4294967297 is 2 to the 32nd plus 1, so 1 remains.
  ASSERT_TRUE(ScanInt32("4294967297", pos, value));
  EXPECT_EQ(value, 1);
  pos = 0;
  ASSERT_TRUE(ScanInt32("-2147483648", pos, value));
  EXPECT_EQ(value, INT32_MIN);
}

TEST(ConvertReal, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // An exponent without digits is left unread, so 3e gives 3, and 0x10 stops at the x after its 0.
  // A newline is not skipped here, unlike in ScanReal.
  const Case cases[] = {
      {"2.5e1", 25.0},         {"  -1.5e1 word", -15.0}, {"\t+3", 3.0},
      {"x1", 0.0},             {"", 0.0},                {"1.25   (mileage scale) \r\n", 1.25},
      {".5", 0.5},             {"7.", 7.0},              {"3e", 3.0},
      {"3e+", 3.0},            {"inf", 0.0},             {"nan", 0.0},
      {"0x10", 0.0},           {"\n5", 0.0},             {"1e400", HUGE_VAL},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertReal(c.text), c.value) << c.text;
}

TEST(ScanReal, SkipsAllWhitespaceAndStopsAtTheFirstMisfit) {
  std::string text = "\n 55.000000 30 -2.5E-1,";
  std::size_t pos = 0;
  double a = 0, b = 0, c = 0, d = 7;
  ASSERT_TRUE(ScanReal(text, pos, a));
  ASSERT_TRUE(ScanReal(text, pos, b));
  ASSERT_TRUE(ScanReal(text, pos, c));
  EXPECT_FALSE(ScanReal(text, pos, d));
  EXPECT_EQ(a, 55.0);
  EXPECT_EQ(b, 30.0);
  EXPECT_EQ(c, -0.25);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(text[pos], ',');
}

TEST(FormatInteger, WritesWhatPrintfWouldWithAWidth) {
  struct Case {
    int32_t value;
    int width;
    const char* text;
  };
  const Case cases[] = {
      {0, 5, "    0"},          {42, 5, "   42"},        {-7, 5, "   -7"},
      {32767, 5, "32767"},      {-32768, 5, "-32768"},   {127, 5, "  127"},
      {0, 0, "0"},              {-1, 0, "-1"},           {INT32_MAX, 0, "2147483647"},
      {INT32_MIN, 0, "-2147483648"}, {INT32_MIN, 5, "-2147483648"}, {5, 1, "5"},
  };
  for (const Case& c : cases) {
    // The longest result, -2147483648, takes 11 characters; width is a minimum and does not cut
    // it. The text is taken up to the returned end, so no terminator is needed.
    char out[16];
    char* end = FormatInteger(c.value, c.width, out);
    EXPECT_EQ(std::string(out, end), c.text) << c.value << " in " << c.width;
  }
}

}  // namespace
}  // namespace street
