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

std::string FormOf(int byte) {
  char form[5];
  std::size_t length = VisibleForm(static_cast<unsigned char>(byte), form);
  EXPECT_EQ(form[length], '\0');
  return std::string(form, length);
}

// The forms of cat -v for the control characters; the tab, the printable
// characters and the bytes from 160 on are shown as they are.
TEST(VisibleForm, ControlCharactersAsCatShowsThem) {
  const struct {
    int byte;
    const char* form;
  } cases[] = {
      {0x00, "^@"},   {0x01, "^A"},   {0x07, "^G"},   {0x08, "^H"},   {0x09, ""},       {0x0A, "^J"},
      {0x0D, "^M"},   {0x1B, "^["},   {0x1F, "^_"},   {0x20, ""},     {'^', ""},        {0x7E, ""},
      {0x7F, "^?"},   {0x80, "M-^@"}, {0x89, "M-^I"}, {0x9B, "M-^["}, {0x9F, "M-^_"},   {0xA0, ""},
      {0xC3, ""},     {0xFF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormOf(c.byte), c.form) << c.byte;
  int shown = 0;
  for (int byte = 0; byte < 256; ++byte) shown += FormOf(byte).empty() ? 0 : 1;
  EXPECT_EQ(shown, 31 + 1 + 32);
}

TEST(VisibleValue, ControlBytesVisibleAndLongValuesCutWithTheirLength) {
  const std::string a78(78, 'a'), a79(79, 'a'), a80(80, 'a');
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"MAIN ST", "MAIN ST"},
      {"", ""},
      // A terminal's title and a cleared screen, made harmless.
      {"\x1B]0;owned\x07\x1B[2J", "^[]0;owned^G^[[2J"},
      {std::string("A\0B\tC\r\n\x7F\x9B", 9), "A^@B\tC^M^J^?M-^["},
      // UTF-8 as it is, continuation bytes of 128 to 159 included, but for
      // its own controls (U+009B is the terminal's CSI); lone bytes of 128 to
      // 159 as cat -v shows them, those from 160 on as they are.
      {"M\xC3\xBCller \xC5\x82\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xF0\x9F\x9A\x97",
       "M\xC3\xBCller \xC5\x82\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xF0\x9F\x9A\x97"},
      {"a\xC2\x9B" "2Jb\xC2\x85", "aM-^[2JbM-^E"},
      {"M\x81hlbach \x9B\xE1", "MM-^Ahlbach M-^[\xE1"},
      {"\xE2\x82", "\xE2M-^B"},  // a sequence cut short is no character
      {"\xC0\x80", "\xC0M-^@"},  // nor is an overlong one
      {a80, a80},
      {a80 + "b", a80 + "... (81 bytes)"},
      // A cut that would split a character of two or of three bytes comes before it.
      {a79 + "\xC3\xA9", a79 + "... (81 bytes)"},
      {a78 + "\xC3\xA9" + "b", a78 + "\xC3\xA9... (81 bytes)"},
      {a78 + "\xE2\x82\xAC", a78 + "... (81 bytes)"},
      // Bytes of a code page that are no UTF-8 are cut where they stand.
      {a79 + "\xE9\xE9", a79 + "\xE9... (81 bytes)"},
      // Control bytes past the cut are not shown; those before it are.
      {"\x1B" + a80, "^[" + std::string(79, 'a') + "... (81 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleValue(c.value), c.shown) << c.value;
  EXPECT_EQ(VisibleValue(std::string(10240, 'x')), std::string(80, 'x') + "... (10240 bytes)");
  EXPECT_EQ(VisibleValue("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace street
