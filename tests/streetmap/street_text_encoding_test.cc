// A street text in UTF-8: converted to CP437 line by line, each character
// CP437 lacks refused at its line and column; read as it is, warned of once.
#include "streetmap/check/street_text_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/street_tables.h"
#include "common/text_utils.h"
#include "streetmap/check/check_text.h"
#include "streetmap/check/street_map.h"
#include "streetmap/code_page_open.h"

namespace streetmap {
namespace {


std::vector<std::string> Lines(const DiagnosticList& report) {
  std::vector<std::string> lines;
  for (const Diagnostic& item : report.Items()) lines.push_back(FormatDiagnostic(item));
  return lines;
}

struct Conversion {
  const char* label;
  std::string utf8;
  std::string cp437;  // from the CP437 chart
};

// Each character both ways: UTF-8 to the street file's byte, and that byte
// back to the same UTF-8.
TEST(StreetTextEncoding, NordicAndGermanLettersAreCp437Bytes) {
  auto utf8 = OpenCodePageForTest("UTF-8");
  auto cp437 = OpenCodePageForTest("CP437");
  const std::vector<Conversion> cases = {
      {"a ring", "\xC3\xA5", "\x86"},        {"A ring", "\xC3\x85", "\x8F"},
      {"a diaeresis", "\xC3\xA4", "\x84"},   {"A diaeresis", "\xC3\x84", "\x8E"},
      {"o diaeresis", "\xC3\xB6", "\x94"},   {"O diaeresis", "\xC3\x96", "\x99"},
      {"e acute", "\xC3\xA9", "\x82"},       {"E acute", "\xC3\x89", "\x90"},
      {"sharp s", "\xC3\x9F", "\xE1"},       {"u diaeresis", "\xC3\xBC", "\x81"},
  };
  for (const Conversion& c : cases) {
    const std::string line = "18030 59340 18050 59360 5 SVEAV" + c.utf8 + "GEN\n";
    std::string converted;
    DiagnosticList report;
    EXPECT_EQ(ConvertStreetText(line, "streets.txt", *utf8, *cp437, converted, report), 0) << c.label;
    EXPECT_EQ(converted, "18030 59340 18050 59360 5 SVEAV" + c.cp437 + "GEN\n") << c.label;
    EXPECT_TRUE(report.Items().empty()) << c.label;
    std::string back;
    std::size_t bad = 0;
    EXPECT_TRUE(cp437->ToUtf8Exactly(c.cp437, back, bad)) << c.label;
    EXPECT_EQ(back, c.utf8) << c.label;
  }
}

// The lines keep their numbers and their ends, the address part's texts
// are converted too, and a byte-order mark at the start is no character.
TEST(StreetTextEncoding, EveryLineKeepsItsPlace) {
  auto utf8 = OpenCodePageForTest("UTF-8");
  auto cp437 = OpenCodePageForTest("CP437");
  const std::string text =
      "\xEF\xBB\xBF" "18030 59340 18050 59360 5 H\xC3\x96TORGET\r\n"
      "18050 59360 18070 59380 5 \"\r\n"
      "\r\n"
      "18070 59380 18090 59400 12b G\xC3\x85RDSV\xC3\x84GEN | 1 \xC3\xA4 9 \xC3\xB6 11346\n"
      "0 0 1 1 3 LAST";
  std::string converted;
  DiagnosticList report;
  EXPECT_EQ(ConvertStreetText(text, "streets.txt", *utf8, *cp437, converted, report), 0);
  EXPECT_EQ(converted,
            "18030 59340 18050 59360 5 H\x99TORGET\r\n"
            "18050 59360 18070 59380 5 \"\r\n"
            "\r\n"
            "18070 59380 18090 59400 12b G\x8FRDSV\x8EGEN | 1 \x84 9 \x94 11346\n"
            "0 0 1 1 3 LAST");
  EXPECT_TRUE(report.Items().empty());
}

struct Refusal {
  const char* label;
  std::string text;
  std::string converted;  // each refused character as '?'
  std::vector<std::string> errors;
};

// A character that CP437 lacks, and bytes that are no UTF-8, at their
// column in characters of the line as an editor shows it.
TEST(StreetTextEncoding, WhatCp437LacksIsRefusedAtItsLineAndColumn) {
  auto utf8 = OpenCodePageForTest("UTF-8");
  auto cp437 = OpenCodePageForTest("CP437");
  const std::string lacks = ", the code page the names are stored in";
  const std::vector<Refusal> cases = {
      {"euro sign",
       "0 0 1 1 3 A ST\n0 0 2 2 3 \xC3\x85\xC3\x84\xC3\x96 \xE2\x82\xAC ST\n",
       "0 0 1 1 3 A ST\n0 0 2 2 3 \x8F\x8E\x99 ? ST\n",
       {"streets.txt:2:15: error: the character \"\xE2\x82\xAC\" (U+20AC) is not in CP437" + lacks}},
      {"o double acute, twice on a line",
       "0 0 1 1 3 \xC5\x90RS \xC3\xB6 \xC5\x91\n",
       "0 0 1 1 3 ?RS \x94 ?\n",
       {"streets.txt:1:11: error: the character \"\xC5\x90\" (U+0150) is not in CP437" + lacks,
        "streets.txt:1:17: error: the character \"\xC5\x91\" (U+0151) is not in CP437" + lacks}},
      {"in an address suffix",
       "0 0 1 1 3 KUNGSGATAN | 1 \xC5\x91 2 B 11143\n",
       "0 0 1 1 3 KUNGSGATAN | 1 ? 2 B 11143\n",
       {"streets.txt:1:26: error: the character \"\xC5\x91\" (U+0151) is not in CP437" + lacks}},
      {"CP437 bytes in a text said to be UTF-8",
       "0 0 1 1 3 M\x81HLE \xC3\xA9\x84\n",
       "0 0 1 1 3 M?HLE \x82?\n",
       {"streets.txt:1:12: error: byte 0x81 is not UTF-8 text",
        "streets.txt:1:18: error: byte 0x84 is not UTF-8 text"}},
      {"a sequence past U+10FFFF at the end of the text, after a character CP437 lacks",
       "0 0 1 1 3 \xC5\x91\xF7\xB7\xB7\xB7", "0 0 1 1 3 ?????",
       {"streets.txt:1:11: error: the character \"\xC5\x91\" (U+0151) is not in CP437" + lacks,
        "streets.txt:1:12: error: byte 0xF7 is not UTF-8 text",
        "streets.txt:1:13: error: byte 0xB7 is not UTF-8 text",
        "streets.txt:1:14: error: byte 0xB7 is not UTF-8 text",
        "streets.txt:1:15: error: byte 0xB7 is not UTF-8 text"}},
      {"a character cut short at the end of the text", "0 0 1 1 3 AB\xC3", "0 0 1 1 3 AB?",
       {"streets.txt:1:13: error: byte 0xC3 is not UTF-8 text"}},
  };
  for (const Refusal& c : cases) {
    std::string converted;
    DiagnosticList report;
    EXPECT_EQ(ConvertStreetText(c.text, "streets.txt", *utf8, *cp437, converted, report),
              static_cast<int>(c.errors.size()))
        << c.label;
    EXPECT_EQ(converted, c.converted) << c.label;
    EXPECT_EQ(Lines(report), c.errors) << c.label;
  }
}

struct Sniff {
  const char* label;
  std::string text;
  std::vector<std::string> warnings;
};

// Read as it is, a text of UTF-8 gets one warning, at its first character
// of more than one byte; a text of CP437 bytes gets none.
TEST(StreetTextEncoding, AUtf8TextReadAsItIsIsWarnedOfOnce) {
  const std::string warning =
      ": warning: the text is UTF-8 (its first character of more than one byte stands here), but it is read as "
      "bytes of CP437, each such character as two or more others: give --encoding UTF-8 to convert the names";
  const std::string ascii(5000, 'A');
  const std::vector<Sniff> cases = {
      {"names of UTF-8 on three lines",
       "18030 59340 18050 59360 5 KUNGSGATAN\n"
       "18050 59360 18070 59380 5 SVEAV\xC3\x84GEN\n"
       "18070 59380 18090 59400 5 G\xC3\x96TGATAN\n"
       "18090 59400 18110 59420 5 \xC3\x85SGATAN\n",
       {"streets.txt:2:32" + warning}},
      {"after a long run of ASCII", "0 0 1 1 3 " + ascii + "\n0 0 2 2 3 \xC3\xA9\n", {"streets.txt:2:11" + warning}},
      {"after a byte-order mark, counted in characters",
       "\xEF\xBB\xBF" "0 0 1 1 3 \xC3\xA5\xC3\xA4\xC3\xB6\n",
       {"streets.txt:1:11" + warning}},
      {"on a line too long for the reading, where it is cut", "0 0 1 1 3 " + std::string(300, 'A') + "\xC3\xA9\n",
       {"streets.txt:1:204" + warning}},
      {"ASCII alone", "0 0 1 1 3 MAIN ST\n0 0 2 2 3 \"\n", {}},
      {"a byte-order mark alone", "\xEF\xBB\xBF" "0 0 1 1 3 MAIN ST\n", {}},
      {"CP437 bytes", "0 0 1 1 3 SVEAV\x8EGEN\n0 0 2 2 3 M\x81HLE\n", {}},
      {"UTF-8 and a CP437 byte further on", "0 0 1 1 3 SVEAV\xC3\x84GEN\n" + ascii + "\n0 0 2 2 3 M\x81HLE\n", {}},
  };
  for (const Sniff& c : cases) {
    DiagnosticList report;
    WarnOfUtf8Text(c.text, "streets.txt", "CP437", report);
    EXPECT_EQ(Lines(report), c.warnings) << c.label;
  }
}

// The reading with the conversion: the name table holds CP437 bytes, and
// the title of the map information file is converted too.
TEST(StreetTextEncoding, TheReadingTakesTheConvertedText) {
  auto utf8 = OpenCodePageForTest("UTF-8");
  auto cp437 = OpenCodePageForTest("CP437");
  const StreetTextEncoding encoding{utf8.get(), cp437.get(), false};
  const std::string text =
      "18030 59340 18050 59360 5 SVEAV\xC3\x84GEN\n"
      "18050 59360 18070 59380 5 \"\n"
      "18070 59380 18030 59340 5 CAF\xC3\x89 \xC3\x9F\n";
  const std::string info = "S\xC3\x96" "DERMALM\n1\n0 0\n0\n30\n25 35\n";
  DiagnosticList report;
  std::optional<std::string_view> infoText = info;
  StreetMap map = ReadStreetTextMap(text, "streets.txt", infoText, "mapinfo.txt", report, LimitCut::refuse, encoding);
  EXPECT_EQ(report.ErrorCount(), 0) << ::testing::PrintToString(Lines(report));
  ASSERT_EQ(map.NameCount(), 2);
  EXPECT_EQ(street::FieldText(map.names->entries[0], street::kNameEntrySize), "SVEAV\x8EGEN");
  EXPECT_EQ(street::FieldText(map.names->entries[1], street::kNameEntrySize), "CAF\x90 \xE1");
  EXPECT_EQ(street::FieldText(map.info.title, sizeof map.info.title), "S\x99" "DERMALM");

  // A refused character: an error at its place, in line order with the rest.
  DiagnosticList refused;
  ReadStreetTextMap("0 0 10 0 3 A ST\n10 0 0 0 3 \xE2\x82\xAC ST\n10 0 0 0 3 \"\n", "streets.txt", std::nullopt, "",
                    refused, LimitCut::refuse, encoding);
  EXPECT_EQ(refused.ErrorCount(), 1);
  ASSERT_FALSE(refused.Items().empty());
  EXPECT_EQ(FormatDiagnostic(refused.Items()[0]),
            "streets.txt:2:12: error: the character \"\xE2\x82\xAC\" (U+20AC) is not in CP437, the code page the "
            "names are stored in");
}

// A 29-character name of UTF-8 letters is 29 bytes once converted, so it
// fits a name entry, though its UTF-8 takes 42 bytes.
TEST(StreetTextEncoding, ANameIsCountedInCharactersOnceConverted) {
  auto utf8 = OpenCodePageForTest("UTF-8");
  auto cp437 = OpenCodePageForTest("CP437");
  std::string name;
  for (int i = 0; i < 13; ++i) name += "\xC3\xA4";  // 13 a diaeresis
  name += "SSSSSSSSSSSSSSSS";                        // and 16 letters: 29 characters
  DiagnosticList report;
  StreetMap map = ReadStreetTextMap("0 0 10 0 3 " + name + "\n", "streets.txt", std::nullopt, "", report,
                                    LimitCut::refuse, {utf8.get(), cp437.get(), false});
  EXPECT_EQ(report.ErrorCount(), 0) << ::testing::PrintToString(Lines(report));
  ASSERT_EQ(map.NameCount(), 1);
  EXPECT_EQ(street::FieldText(map.names->entries[0], street::kNameEntrySize),
            std::string(13, '\x84') + "SSSSSSSSSSSSSSSS");
}

// Values of a map's file are shown as the code page's characters, in
// UTF-8, with control characters still in their visible form.
TEST(StreetTextEncoding, MessagesShowTheCodePagesCharacters) {
  EXPECT_EQ(QuotedMapText("M\x81HLE"), "\"M\xC3\xBCHLE\"");
  EXPECT_EQ(QuotedMapText("SVEAV\x8EGEN\x01\x7F"), "\"SVEAV\xC3\x84GEN^A^?\"");
  EXPECT_EQ(QuotedMapText("KUNGSGATAN"), "\"KUNGSGATAN\"");
  EXPECT_EQ(Character('\x84'), "'\xC3\xA4'");
  EXPECT_EQ(Character('\x1B'), "'^['");
  // Cut after 80 characters, the whole length said in bytes.
  const std::string shown = QuotedMapText(std::string(100, '\x94'));
  std::string expected = "\"";
  for (int i = 0; i < 80; ++i) expected += "\xC3\xB6";
  EXPECT_EQ(shown, expected + "... (100 bytes)\"");
}

}  // namespace
}  // namespace streetmap
