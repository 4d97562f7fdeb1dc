// --encoding of build, check and draw on a street text written in UTF-8, as
// today's editors write it: the names stored as CP437 bytes, a character
// that CP437 lacks refused, and a text read as it is warned of once.
#include <gtest/gtest.h>

#include <string>

#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

// A closed triangle in Stockholm (longitude and latitude in hundredths of
// a degree): nothing to warn about once its names are converted.
const std::string kStreets =
    "1803 5934 1805 5936 5 SVEAV\xC3\x84GEN | 1 \xC3\xA4 9 B 11346\n"
    "1805 5936 1807 5938 5 \"\n"
    "1807 5938 1803 5934 12b G\xC3\x85RDSV\xC3\x84GEN\n";
const std::string kMapInfo = "S\xC3\x96" "DERMALM\n1.25\n-3000 3000\n0.31\n27.5\n55 30 25\n";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The street file holds the CP437 bytes (0x8E A diaeresis, 0x8F A ring,
// 0x84 a diaeresis, 0x99 O diaeresis), as dump and info read them back.
TEST_F(StreetmapTest, BuildStoresUtf8NamesAsCp437Bytes) {
  dir_.Write("streets.txt", kStreets);
  dir_.Write("mapinfo.txt", kMapInfo);
  CommandResult build =
      Streetmap({"build", "streets.txt", "-i", "mapinfo.txt", "-o", "town.str", "-a", "--encoding", "UTF-8"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err, "");
  CommandResult dump = Streetmap({"dump", "town.str", "-a"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out,
            " 1803  5934  1805  5936     5  SVEAV\x8EGEN | 1 \x84 9 B 11346 \r\n"
            " 1805  5936  1807  5938     5  \"\r\n"
            " 1807  5938  1803  5934    12b G\x8FRDSV\x8EGEN\r\n");
  CommandResult info = Streetmap({"info", "town.str"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("title: S\xC3\x96" "DERMALM\n"), std::string::npos) << info.out;
}

// One character CP437 lacks: an error at its line and column in
// characters, and nothing written; check tells the same.
TEST_F(StreetmapTest, ACharacterCp437LacksIsRefused) {
  dir_.Write("streets.txt", kStreets + "1807 5938 1809 5940 5 \xC3\x85\xC3\x84\xC3\x96 \xE2\x82\xAC ST\n");
  const std::string error =
      "streets.txt:4:27: error: the character \"\xE2\x82\xAC\" (U+20AC) is not in CP437, the code page the names "
      "are stored in\n";
  CommandResult build = Streetmap({"build", "streets.txt", "-o", "town.str", "--encoding", "UTF-8"});
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find(error), std::string::npos) << build.err;
  EXPECT_EQ(Count(build.err, ": error: "), 1u) << build.err;
  EXPECT_FALSE(dir_.Exists("town.str"));
  CommandResult check = Streetmap({"check", "streets.txt", "--encoding", "UTF-8"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find(error), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("streetmap: 1 error, "), std::string::npos) << check.err;
}

// Without --encoding the bytes are taken as they are, as mapgen takes
// them, with one warning for the whole text, at its first UTF-8 line.
TEST_F(StreetmapTest, AUtf8TextWithoutEncodingIsWarnedOfOnce) {
  dir_.Write("streets.txt", "1801 5932 1803 5934 5 KUNGSGATAN\n" + kStreets);
  const std::string warning =
      "streets.txt:2:28: warning: the text is UTF-8 (its first character of more than one byte stands here), but it "
      "is read as bytes of CP437, each such character as two or more others: give --encoding UTF-8 to convert the "
      "names\n";
  CommandResult build = Streetmap({"build", "streets.txt", "-o", "town.str"});
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_NE(build.err.find(warning), std::string::npos) << build.err;
  EXPECT_EQ(Count(build.err, "--encoding"), 1u) << build.err;
  CommandResult dump = Streetmap({"dump", "town.str"});
  EXPECT_NE(dump.out.find("SVEAV\xC3\x84GEN\r\n"), std::string::npos) << dump.out;
  CommandResult check = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(Count(check.err, "--encoding"), 1u) << check.err;
  // Named as CP437, the bytes are what the user means: no warning.
  CommandResult named = Streetmap({"check", "streets.txt", "--encoding", "cp437"});
  EXPECT_EQ(Count(named.err, "--encoding"), 0u) << named.err;
}

// check shows a name as its characters, on a UTF-8 text converted and on a
// CP437 text as it is, and a control character in its visible form.
TEST_F(StreetmapTest, CheckShowsTheNamesCharacters) {
  dir_.Write("utf8.txt", kStreets + "1807 5938 1809 5940 5 SVEAV\xC3\x84GEN\n");
  CommandResult utf8 = Streetmap({"check", "utf8.txt", "--encoding", "UTF-8"});
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_NE(utf8.err.find("utf8.txt:4:23: warning: street name \"SVEAV\xC3\x84GEN\" stands on line 1 already"),
            std::string::npos)
      << utf8.err;
  dir_.Write("cp437.txt", "0 0 10 0 3 M\x81HLENWEG\n10 0 20 0 3 M\x81HLE\x01 \"ALT\"\n");
  CommandResult cp437 = Streetmap({"check", "cp437.txt"});
  EXPECT_EQ(cp437.status, 0) << cp437.err;
  EXPECT_NE(cp437.err.find("cp437.txt:2:20: warning: street name \"M\xC3\xBCHLE^A \"ALT\"\""), std::string::npos)
      << cp437.err;
}

// draw takes a street text's names from the code page it is given, UTF-8
// included, and warns of a UTF-8 text only when none is given.
TEST_F(StreetmapTest, DrawTakesTheEncodingOfAStreetText) {
  dir_.Write("streets.txt", kStreets);
  CommandResult named = Streetmap({"draw", "streets.txt", "-o", "map.html", "--check", "--encoding", "UTF-8"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err, "");
  EXPECT_NE(dir_.Read("map.html").find("G\xC3\x85RDSV\xC3\x84GEN"), std::string::npos);
  CommandResult unnamed = Streetmap({"draw", "streets.txt", "-o", "map.html", "--check"});
  ASSERT_EQ(unnamed.status, 0) << unnamed.err;
  EXPECT_EQ(Count(unnamed.err, "give --encoding UTF-8"), 1u) << unnamed.err;
}

TEST_F(StreetmapTest, AnEncodingThatCannotReadAStreetTextIsAUsageError) {
  dir_.Write("streets.txt", kStreets);
  for (const char* command : {"build", "check"}) {
    std::vector<std::string> arguments = {command, "streets.txt", "--encoding", "UTF-16"};
    if (std::string(command) == "build") arguments.insert(arguments.end(), {"-o", "town.str"});
    CommandResult run = Streetmap(arguments);
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_NE(run.err.find("--encoding UTF-16: a street text's digits, blanks and line ends are ASCII"),
              std::string::npos)
        << run.err;
    arguments[3] = "NO-SUCH-CODE-PAGE";
    run = Streetmap(arguments);
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_NE(run.err.find("unknown encoding 'NO-SUCH-CODE-PAGE'"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(dir_.Exists("town.str"));
}

}  // namespace
}  // namespace street_test
