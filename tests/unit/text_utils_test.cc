#include "common/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace street {
namespace {

struct WordCase {
  int n;
  bool restOfLine;
  const char* expected;
};

TEST(GetWord, TakesWordsAndTheRestOfTheLine) {
  const std::string line = "  12  34 MAIN  ST\r\n";
  const WordCase cases[] = {
      {1, false, "12"},   {0, false, "12"}, {-3, false, "12"},
      {3, false, "MAIN"}, {3, true, "MAIN  ST\r\n"},
      {5, false, ""},     {5, true, ""},
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(GetWord(line, c.n, c.restOfLine), c.expected) << "word " << c.n;
  }
}

TEST(GetWord, EmptyAndWhitespaceOnlyGiveEmpty) {
  for (const char* text : {"", " \t\r\n\f"}) {
    for (int n = -1; n <= 3; ++n) {
      EXPECT_EQ(GetWord(text, n, false), "");
      EXPECT_EQ(GetWord(text, n, true), "");
    }
  }
}

TEST(GetWord, VerticalTabIsPartOfAWord) {
  EXPECT_EQ(GetWord("a\vb c", 1, false), "a\vb");
}

TEST(TextUtils, ReplaceCountStripUpper) {
  char abc[] = "A:B:C";
  ReplaceChar(abc, ':', '\0');
  EXPECT_STREQ(abc, "A");

  EXPECT_EQ(CountChar("a|b|c", '|'), 2);
  EXPECT_EQ(CountChar("abc", '\0'), 0);

  char spaced[] = " a b\tc\r\n";
  StripWhitespace(spaced);
  EXPECT_STREQ(spaced, "abc");
  char vertical[] = " a\v ";
  StripWhitespace(vertical);
  EXPECT_STREQ(vertical, "a\v");

  char drive[] = "b:x1";
  UpperCase(drive);
  EXPECT_STREQ(drive, "B:X1");
}

}  // namespace
}  // namespace street
