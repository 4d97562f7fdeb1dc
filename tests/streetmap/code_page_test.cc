// Code pages: names as bytes of an 8-bit code page, text for other
// programs as UTF-8 that is always valid.
#include "streetmap/io/code_page.h"

#include <gtest/gtest.h>

#include "streetmap/code_page_open.h"

namespace streetmap {
namespace {

// Decodes UTF-8 strictly: false on any invalid sequence.
bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char first = static_cast<unsigned char>(text[i]);
    int length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    unsigned long code = length == 1 ? first : first & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

TEST(CodePage, Cp437BytesBecomeTheirCharacters) {
  auto cp437 = OpenCodePageForTest("CP437");
  EXPECT_EQ(cp437->ToUtf8("MAIN ST"), "MAIN ST");
  EXPECT_EQ(cp437->ToUtf8("M\x81hle"), "M\xC3\xBChle");          // 0x81: u with diaeresis
  EXPECT_EQ(cp437->ToUtf8("\xE1"), "\xC3\x9F");                  // 0xE1: sharp s
  EXPECT_EQ(cp437->ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // box drawing
}

TEST(CodePage, EveryByteOfEveryCodePageGivesValidUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  for (const char* name : {"CP437", "CP850", "ISO-8859-1", "ISO-8859-8", "ASCII", "UTF-8", "SHIFT_JIS"}) {
    std::string converted = OpenCodePageForTest(name)->ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(converted)) << name;
    EXPECT_NE(converted.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
  }
}

TEST(CodePage, ABytePageLacksBecomesTheReplacementCharacter) {
  EXPECT_EQ(OpenCodePageForTest("ASCII")->ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
  // A cut UTF-8 sequence when the names are UTF-8.
  EXPECT_EQ(OpenCodePageForTest("UTF-8")->ToUtf8("\xC3\xBC\xC3"), "\xC3\xBC\xEF\xBF\xBD");
}

TEST(CodePage, FromUtf8BackToTheCodePage) {
  auto cp437 = OpenCodePageForTest("CP437");
  std::string bytes;
  std::size_t bad = 99;
  ASSERT_TRUE(cp437->FromUtf8("M\xC3\xBChle", bytes, bad));
  EXPECT_EQ(bytes, "M\x81hle");
  // The euro sign is not in CP437; it stands at byte offset 3.
  EXPECT_FALSE(cp437->FromUtf8("ab \xE2\x82\xAC", bytes, bad));
  EXPECT_EQ(bad, 3u);
  // Not UTF-8 at all: a lone continuation byte, an overlong slash, a surrogate.
  for (const std::string& invalid : {std::string("x\x80"), std::string("x\xC0\xAF"), std::string("x\xED\xA0\x80")}) {
    EXPECT_FALSE(cp437->FromUtf8(invalid, bytes, bad));
    EXPECT_EQ(bad, 1u);
  }
}

// ASCII text is its own conversion only where each ASCII character is its
// own byte both ways; elsewhere the code page converts it like any text.
TEST(CodePage, AsciiIsConvertedByCodePagesWhoseAsciiDiffers) {
  struct Case {
    const char* name;
    std::string inPage;  // the text "AB\\" in the code page
    std::string read;    // the bytes "AB\\" read as the code page's
  };
  const Case cases[] = {
      {"CP437", "AB\\", "AB\\"},
      // EBCDIC: A and B are 0xC1 and 0xC2, the backslash 0xE0; 0x41 is the
      // no-break space, 0x42 a with circumflex, 0x5C an asterisk.
      {"IBM037", "\xC1\xC2\xE0", "\xC2\xA0\xC3\xA2*"},
      // Shift JIS writes the backslash as 0x5C but reads 0x5C as the yen sign.
      {"SHIFT_JIS", "AB\\", "AB\xC2\xA5"},
  };
  for (const Case& c : cases) {
    auto codePage = OpenCodePageForTest(c.name);
    std::string bytes;
    std::size_t bad = 99;
    EXPECT_TRUE(codePage->FromUtf8("AB\\", bytes, bad)) << c.name;
    EXPECT_EQ(bytes, c.inPage) << c.name;
    EXPECT_EQ(codePage->ToUtf8("AB\\"), c.read) << c.name;
  }
}

// The strict reading of a street text's encoding: what it does not define
// is refused at its byte offset, the bytes before it converted.
TEST(CodePage, ToUtf8ExactlyRefusesWhatTheEncodingDoesNotDefine) {
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
    std::size_t bad;
    std::string before;  // the UTF-8 of the bytes before it, or of all
  };
  const Case cases[] = {
      {"UTF-8", "SVEAV\xC3\x84GEN", true, 0, "SVEAV\xC3\x84GEN"},
      {"UTF-8", "M\x81HLE", false, 1, "M"},                              // a lone continuation byte
      {"UTF-8", "AB\xC3", false, 2, "AB"},                               // cut short
      {"UTF-8", "A\xF7\xB7\xB7\xB7", false, 1, "A"},                      // past U+10FFFF, at the end
      {"UTF-8", "\xC3\xA9\xF4\x90\x80\x80Z", false, 2, "\xC3\xA9"},       // past U+10FFFF, inside
      {"CP437", "M\x81HLE", true, 0, "M\xC3\xBCHLE"},                     // every byte is a character
      {"ASCII", "CAF\x82", false, 3, "CAF"},
  };
  for (const Case& c : cases) {
    std::string utf8;
    std::size_t bad = 99;
    EXPECT_EQ(OpenCodePageForTest(c.name)->ToUtf8Exactly(c.bytes, utf8, bad), c.whole) << c.name << " " << c.before;
    if (!c.whole) {
      EXPECT_EQ(bad, c.bad) << c.name << " " << c.before;
    }
    EXPECT_EQ(utf8, c.before) << c.name;
  }
  EXPECT_TRUE(OpenCodePageForTest("CP437")->KeepsAscii());
  EXPECT_TRUE(OpenCodePageForTest("UTF-8")->KeepsAscii());
  EXPECT_FALSE(OpenCodePageForTest("UTF-16")->KeepsAscii());
  EXPECT_FALSE(OpenCodePageForTest("IBM037")->KeepsAscii());
}

TEST(CodePage, AnUnknownNameIsRefusedWithTheReason) {
  std::string error;
  EXPECT_EQ(CodePage::Open("NO-SUCH-PAGE", error), nullptr);
  EXPECT_EQ(error, "unknown encoding 'NO-SUCH-PAGE' (see iconv --list)");
  EXPECT_EQ(CodePage::Open("", error), nullptr);
}

}  // namespace
}  // namespace streetmap
