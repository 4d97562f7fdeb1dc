/*
 * Runs the map generator on inputs it accepts and compares the street file byte for byte, or by
 * its size where the input is large. Expected files are put together by StreetFile from records,
 * name entries, title and parameters, with address records appended behind them. The constants for
 * the MAIN ST line are shared by several tests, so a change to that line must be carried into its
 * record and address bytes.
 */
#include <string>
#include <vector>

#include "mapgen_support.h"

namespace street_test {
namespace {

// The uneven spaces, the letter joined to the class number and the trailing blank before the
// carriage return are part of the test: none of them may reach the stored name MAIN ST.
const char kOverviewLine[] = "  120   340   180   340    12b MAIN ST | 100 N 198 N 54021 \r\n";
// Numbers are stored low byte first, and the first and third come before the second and fourth:
// 120, 180, 340, 340, where 340 is 84 + 1 * 256. Then follow the name index 0, the class 12 and a
// 2 for its letter b; a class without a letter has 0 there.
const std::string kMainStRecord = Bytes({120, 0, 180, 0, 84, 1, 84, 1, 0, 0, 12, 2});
// 20 bytes: each house number takes four and its direction three, filled up with zeros, and the
// last word takes six with its closing zero.
const std::string kMainStAddress =
    Bytes({100, 0, 0, 0, 'N', 0, 0, 198, 0, 0, 0, 'N', 0, 0, '5', '4', '0', '2', '1', 0});

// Compares the output as a whole, so any added, lost or reordered line fails here. The empty
// street text keeps both counts at 0.
TEST_F(MapgenTest, TheBannerAndTheDialogue) {
  dir_.Write("s.txt", "");
  CommandResult result = Run("s.txt\n\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\n--- Text To Street Translator ---"
            "  \n    Version 2.01"
            "\n\n    Copyright (c) 2026, first released 2026"
            "\n    Orvane Engineering"
            "\n    For help, read the README that comes with this program"
            "\n    and the manual pages mapgen(1) and streetfile(5)."
            "\n    Questions and fault reports: see the README."
            "\n\nThis program will convert a properly written text files"
            "\ninto a street file compatible with Orvane Engineering"
            "\nmapping software."
            "\nRefer to your technical manual for details."
            "\n\nInput street text filename: "
            "\nInput information text filename: "
            "\n(or press RETURN for default uncalibrated values):"
            "\n"
            "\nOutput filename: " +
                kAddressQuestion + kAnswerNo +
                "\nReading streets...\nReading inf file...\nWriting streets..."
                "\nStreet Segments: 0\nUnique Street Names: 0\nWriting complete."
                "\nComplete.\nbye!");
}

TEST_F(MapgenTest, TheOverviewLineWithAddressInformation) {
  dir_.Write("s.txt", kOverviewLine);
  CommandResult result = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes +
                                       "\nReading streets...\nReading inf file...\nWriting streets..."
                                       "\nStreet Segments: 1\nUnique Street Names: 1"
                                       "\nWriting address information.\nWriting complete."
                                       "\nComplete.\nbye!");
  // The address records come last, after the parameters: 304 + 12 + 30 + 20 = 366 bytes.
  std::string expected = StreetFile(0, kMainStRecord, 0, Entry("MAIN ST")) + kMainStAddress;
  EXPECT_EQ(expected.size(), 366u);
  EXPECT_EQ(dir_.Read("out.str"), expected);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"out.str", "s.txt"}));
}

// Another key, RETURN and the end of input all count as no.
TEST_F(MapgenTest, WithoutAddressInformationTheFileEndsAfterTheParameters) {
  dir_.Write("s.txt", kOverviewLine);
  for (const char* key : {"n", "\n", ""}) {
    CommandResult result = Run(std::string("s.txt\n\nout.str\n") + key);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("Writing address information."), std::string::npos);
    EXPECT_EQ(dir_.Read("out.str"), StreetFile(0, kMainStRecord, 0, Entry("MAIN ST")));
    EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
  }
}

TEST_F(MapgenTest, AnUpperCaseYIsYes) {
  dir_.Write("s.txt", kOverviewLine);
  CommandResult result = Run("s.txt\n\nout.str\nY");
  EXPECT_EQ(AfterQuestion(result).rfind(kAnswerYes, 0), 0u);
  EXPECT_EQ(dir_.Read("out.str").size(), 366u);
}

// An index of -1 for the last segment and the last name stands for none. What remains is 100 bytes
// of header, two 2-byte indexes and 200 bytes of title and parameters, and the answer y adds
// nothing without segments.
TEST_F(MapgenTest, AnEmptyStreetTextGivesThe304ByteFile) {
  dir_.Write("s.txt", "");
  CommandResult result = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(result.status, 0);
  std::string expected = StreetFile(-1, "", -1, "");
  ASSERT_EQ(expected.size(), 304u);
  EXPECT_EQ(dir_.Read("out.str"), expected);
}

// The notes in parentheses and the carriage returns are skipped. The boundaries are stored as
// whole numbers and the other values with six decimals, so -1e1 becomes -10.000000.
TEST_F(MapgenTest, TheMapInformationFile) {
  dir_.Write("s.txt", "");
  const std::string info =
      "Lakeside\r\n2.345678   (mileage scale) \r\n-5 12  (boundaries) \r\n"
      "0   (travel cost  $/mile) \r\n27.5   (mileage   mi/gal)\r\n"
      "55 30.5 -1e1  (speed: Highway, surface street, other) \r\n";
  dir_.Write("info.txt", info);
  CommandResult result = Run("s.txt\ninfo.txt\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.str"),
            StreetFile(-1, "", -1, "", "Lakeside",
                       "2.345678 -5 12 0.000000 27.500000 55.000000 30.500000 -10.000000 "));
  EXPECT_EQ(dir_.Read("info.txt"), info) << "the information file is left alone";
}

// Unlike a missing street text, this is no error: the result equals that of an empty answer.
TEST_F(MapgenTest, AMissingMapInformationFileGivesTheDefaults) {
  dir_.Write("s.txt", "");
  CommandResult result = Run("s.txt\nnone.txt\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.str"), StreetFile(-1, "", -1, ""));
}

// The old file is longer than the new one of 304 bytes, so a tail left standing would show.
TEST_F(MapgenTest, AnExistingOutputIsReplaced) {
  dir_.Write("s.txt", "");
  dir_.Write("out.str", std::string(1000, 'x'));
  CommandResult result = Run("s.txt\n\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.str"), StreetFile(-1, "", -1, ""));
}

// Needs a file system that tells upper from lower case; elsewhere S.txt would be the input itself.
TEST_F(MapgenTest, NamesThatDifferInCaseAreDifferent) {
  dir_.Write("s.txt", "");
  CommandResult result = Run("s.txt\n\nS.txt\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("S.txt"), StreetFile(-1, "", -1, ""));
}

// The leftover is longer than the one 20-byte record of this run, so old bytes would show up
// behind the address if the file were reused without emptying it.
TEST_F(MapgenTest, AStaleTemporaryFileNeverReachesTheStreetFile) {
  dir_.Write("s.txt", kOverviewLine);
  dir_.Write("mapgen.tmp", std::string(200, 'J'));
  CommandResult result = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.str"), StreetFile(0, kMainStRecord, 0, Entry("MAIN ST")) + kMainStAddress);
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
}

// Of 4005 lines the last four are dropped, and the run still ends with status 0.
TEST_F(MapgenTest, TheSegmentLimitWaitsForAKeyAndGoesOn) {
  std::string text = "1 2 3 4 5 LONG ROAD\n";
  for (int i = 1; i < 4005; ++i) text += "1 2 3 4 5 \"\n";
  dir_.Write("s.txt", text);
  CommandResult result = Run("s.txt\n\nout.str\ny");  // no key left: the wait ends at once
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes +
                                       "\nReading streets..."
                                       "\n*** Maximum streets limited to 4001"
                                       "\nstrike any key to continue ..."
                                       "\nReading inf file...\nWriting streets..."
                                       "\nStreet Segments: 4001\nUnique Street Names: 1"
                                       "\nWriting address information.\nWriting complete."
                                       "\nComplete.\nbye!");
  std::string file = dir_.Read("out.str");
  ASSERT_EQ(file.size(), 304u + 32 * 4001 + 30);
  // The last segment index follows the 100-byte header: 4001 segments give 4000, or 0x0FA0, low
  // byte first.
  EXPECT_EQ(file.substr(100, 2), Bytes({0xA0, 0x0F}));
}

}  // namespace
}  // namespace street_test
