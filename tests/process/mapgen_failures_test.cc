/*
 * Drives the map generator through answers, inputs and disk conditions that it must refuse or
 * survive, and judges a run by its exit status, its printed text and the files left behind. The
 * string constants hold the stages of a run in the order they are printed, so an expected text
 * such as kAnswerYes + kReading + kTempMessage also proves how far the run got. Write failures
 * come from a device node or from fileSizeLimit, whose values follow from the layout of the street
 * file. Several tests run the program repeatedly in one directory, so files from an earlier run
 * belong to the next one's starting state.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mapgen_support.h"
#include "support/device_nodes.h"

namespace street_test {
namespace {

const std::string kDifferent = "\n* error - input and output files must be different *";
const std::string kTempMessage = "*** Can't write temporary file or not enough disk space ***";
const std::string kReading = "\nReading streets...";
// Covers two stages, because the information file is read before the failures that are expected
// after this text.
const std::string kWriting = "\nReading inf file...\nWriting streets...";

// The first line carries the name and the others repeat it by ditto mark, so the text gives
// `count` segments but a single name entry. A count below 1 still gives the first line.
std::string ManySegments(int count) {
  std::string text = "1 2 3 4 5 ROAD\n";
  for (int i = 1; i < count; ++i) text += "1 2 3 4 5 \"\n";
  return text;
}

// The output is aimed at the street text, the information file or mapgen.tmp by plain name, by a
// detour through a directory, by a symbolic link on either side and by a hard link. Comparing the
// typed names alone would miss pairs such as s.txt and sub/../s.txt.
TEST_F(MapgenTest, TheNameCheckRefusesAnOutputOverAnInput) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  dir_.Write("info.txt", "T\n");
  ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("s.txt", (dir_ / "link.txt").c_str()), 0);
  ASSERT_EQ(::link((dir_ / "info.txt").c_str(), (dir_ / "hard.txt").c_str()), 0);
  const char* answers[] = {
      "s.txt\n\ns.txt\n",          "s.txt\n\n./s.txt\n",        "s.txt\n\nsub/../s.txt\n",
      "s.txt\n\nlink.txt\n",        "link.txt\n\ns.txt\n",        "s.txt\ninfo.txt\ninfo.txt\n",
      "s.txt\ninfo.txt\nhard.txt\n", "s.txt\n\nmapgen.tmp\n",      "s.txt\n\n./mapgen.tmp\n",
  };
  for (const char* input : answers) {
    // The added y answers the address question, so a run that let the names pass would go on to
    // write, and the checks of both inputs below would show the damage.
    CommandResult result = Run(std::string(input) + "y");
    EXPECT_EQ(result.status, 1) << input;
    const std::string tail = "\nOutput filename: " + kDifferent;
    // Without this guard a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw instead of giving a readable failure.
    ASSERT_GE(result.out.size(), tail.size()) << input;
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail) << input;
    EXPECT_EQ(dir_.Read("s.txt"), "1 2 3 4 5 A\n") << input;
    EXPECT_EQ(dir_.Read("info.txt"), "T\n") << input;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"hard.txt", "info.txt", "link.txt", "s.txt", "sub"}))
        << input;
  }
}

// The input here bears the very name the program uses for its own scratch file, so both creating
// that file and cleaning it up at exit could destroy the user's data. The same content must
// survive every refusal in this test.
TEST_F(MapgenTest, AnInputNamedAsTheTemporaryFileIsRefusedAndKept) {
  dir_.Write("mapgen.tmp", "1 2 3 4 5 A\n");
  for (const char* input : {"mapgen.tmp\n\nout.str\n", "./mapgen.tmp\n\nout.str\n"}) {
    CommandResult result = Run(input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.substr(result.out.size() - kDifferent.size()), kDifferent);
    EXPECT_EQ(dir_.Read("mapgen.tmp"), "1 2 3 4 5 A\n");
    EXPECT_FALSE(dir_.Exists("out.str"));
  }
  // Given as the output, it is kept too.
  dir_.Write("s.txt", "");
  CommandResult asOutput = Run("s.txt\n\n./mapgen.tmp\ny");
  EXPECT_EQ(asOutput.status, 1);
  EXPECT_EQ(dir_.Read("mapgen.tmp"), "1 2 3 4 5 A\n");
  // Refused for another reason before the name check, it is still kept.
  CommandResult tooLong = Run("mapgen.tmp\n" + std::string(120, 'i') + "\n");
  // The information name of 120 characters is over the limit of 99, so this run ends before an
  // output name is asked for.
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_EQ(dir_.Read("mapgen.tmp"), "1 2 3 4 5 A\n");
  dir_.Write("s.txt", "");
  // This time the name is given as the information file, the one remaining place in the dialogue.
  CommandResult result = Run("s.txt\nmapgen.tmp\nout.str\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir_.Read("mapgen.tmp"), "1 2 3 4 5 A\n");
}

// 99 characters pass and 100 fail, tried at each of the three file name prompts. The street text
// "s" need not exist, because the length is refused before any file is read.
TEST_F(MapgenTest, AnAnswerOverNinetyNineCharactersIsRefused) {
  dir_.Write(std::string(99, 's'), "");
  CommandResult fits = Run(std::string(99, 's') + "\n\nout.str\nn");
  EXPECT_EQ(fits.status, 0);
  for (const std::string& input :
       {std::string(100, 's') + "\n\nout.str\nn", "s\n\n" + std::string(100, 'o') + "\nn",
        "s\n" + std::string(100, 'i') + "\nout\nn"}) {
    CommandResult result = Run(input);
    EXPECT_EQ(result.status, 1);
    const std::string message = "\n*** A file name may have at most 99 characters ***";
    EXPECT_EQ(result.out.substr(result.out.size() - message.size()), message);
    // The refusal has to come at the name itself, before the address question is reached.
    EXPECT_EQ(result.out.find(kAddressQuestion), std::string::npos);
  }
  // out.str comes from the accepted run; the three refused runs add nothing.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"out.str", std::string(99, 's')}));
}

// The carriage return is dropped from each answer, so "\r\n" alone still counts as the empty
// answer and the output is named out.str without a stray character.
TEST_F(MapgenTest, AnAnswerWithACarriageReturnOrAZeroByte) {
  dir_.Write("s.txt", "");
  CommandResult crlf = Run("s.txt\r\n\r\nout.str\r\nn");
  EXPECT_EQ(crlf.status, 0);
  EXPECT_TRUE(dir_.Exists("out.str"));
  // The explicit length of 19 keeps the zero byte and what follows it; built from the literal
  // alone, the string would end after s.txt.
  CommandResult zero = Run(std::string("s.txt\0x\n\nout2.str\nn", 19));
  EXPECT_EQ(zero.status, 1);
  EXPECT_FALSE(dir_.Exists("out2.str"));
}

// One name is missing and the other is a directory; both give the same message. The answer y asks
// for address records, yet no mapgen.tmp may remain.
TEST_F(MapgenTest, AStreetTextFileThatCannotBeRead) {
  ASSERT_EQ(::mkdir((dir_ / "adir").c_str(), 0755), 0);
  for (const char* name : {"none.txt", "adir"}) {
    CommandResult result = Run(std::string(name) + "\n\nout.str\ny");
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(AfterQuestion(result),
              kAnswerYes + kReading + "*** Read/Write Error on file: " + name + " ***")
        << name;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"adir"})) << name;
  }
}

// A directory in the place of mapgen.tmp blocks its creation even for a privileged user, whom
// permission bits would not stop.
TEST_F(MapgenTest, ATemporaryFileThatCannotBeMade) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  ASSERT_EQ(::mkdir((dir_ / "mapgen.tmp").c_str(), 0755), 0);
  CommandResult result = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes + kReading + kTempMessage);
  EXPECT_FALSE(dir_.Exists("out.str"));
}

TEST_F(MapgenTest, ARefusedLine) {
  struct Case {
    std::string line;
    std::string shown;
  };
  // Each overlong word is one past its limit, 30, 120 or 100 characters, while its whole line
  // stays below 203, so the line limit cannot be the one that answers. The shown line keeps its
  // own line end, including a carriage return.
  const Case cases[] = {
      {"1 2 3 MAIN ST\r\n", "\n*** Error caused be input line number: 2 ***\n 1 2 3 MAIN ST\r\n"},
      {"\n", "\n*** Error caused be input line number: 2 ***\n \n"},
      {"1 2 3 4 5 " + std::string(30, 'N') + " | 1\n",
       "\n*** Street name longer than 29 characters in input line number: 2 ***\n 1 2 3 4 5 " +
           std::string(30, 'N') + " | 1\n"},
      {"1 2 3 4 5 A" + std::string(200, ' ') + "\n",
       // The shown line is the first 204 characters, enough to pass the limit.
       "\n*** Line longer than 203 characters in input line number: 2 ***\n 1 2 3 4 5 A" +
           std::string(193, ' ') + "\n"},
      {"1 2 3 4 " + std::string(120, 'c') + "\n",
       "\n*** Class word longer than 119 characters in input line number: 2 ***\n 1 2 3 4 " +
           std::string(120, 'c') + "\n"},
      {"1 2 3 4 5 A | " + std::string(100, '9') + "\n",
       "\n*** Address word longer than 99 characters in input line number: 2 ***\n 1 2 3 4 5 A | " +
           std::string(100, '9') + "\n"},
  };
  for (const Case& c : cases) {
    // The good line before makes the refused one number 2, and it has already given a segment by
    // then, so the run has partial results to discard. Nothing of them may be left in the
    // directory.
    dir_.Write("s.txt", "1 2 3 4 5 GOOD\n" + c.line + "1 2 3 4 5 LATER\n");
    CommandResult result = Run("s.txt\n\nout.str\ny");
    EXPECT_EQ(result.status, 1) << c.line;
    EXPECT_EQ(AfterQuestion(result), kAnswerYes + kReading + c.shown) << c.line;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"s.txt"})) << c.line;
  }
  dir_.Write("s.txt", "1 2 3 4 5 \"\n");
  CommandResult ditto = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(ditto.status, 1);
  EXPECT_EQ(AfterQuestion(ditto),
            kAnswerYes + kReading +
                "\n*** Ditto mark without an earlier street name in input line number: 1 ***\n 1 2 3 4 5 \"\n");
}

// The output is opened only after both inputs have been read, hence kWriting before the error. An
// empty output name gets through the dialogue and fails here like the others.
TEST_F(MapgenTest, AnOutputThatCannotBeCreated) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  ASSERT_EQ(::mkdir((dir_ / "adir").c_str(), 0755), 0);
  for (const char* name : {"no/such/dir/out.str", "adir", ""}) {
    CommandResult result = Run("s.txt\n\n" + std::string(name) + "\ny");
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(AfterQuestion(result),
              kAnswerYes + kReading + kWriting + "*** Read/Write Error on file: " + name + " ***")
        << name;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"adir", "s.txt"})) << name;
  }
}

TEST_F(MapgenTest, AFullDiskWhileWritingTheStreetFile) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  MakeDevice(dir_.path(), "full", Device::full);
  CommandResult full = Run("s.txt\n\nfull\nn");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(AfterQuestion(full), kAnswerNo + kReading + kWriting + "*** Read/Write Error on file: full ***");
  // Removed so that the listing at the end of the test holds just the street text and the output.
  std::filesystem::remove(dir_ / "full");

  // 150 bytes hold the header, both counts, the record and the name entry,
  // but not the title block.
  CommandOptions limited;
  // The parts before the title block take 100 + 2 + 12 + 2 + 30 = 146 bytes, so the counts are
  // still printed and the failure falls on the next block.
  limited.fileSizeLimit = 150;
  CommandResult result = Run("s.txt\n\nout.str\nn", limited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(AfterQuestion(result), kAnswerNo + kReading + kWriting +
                                       "\nStreet Segments: 1\nUnique Street Names: 1"
                                       "*** Read/Write Error on file: out.str ***");
  // The incomplete out.str stays on disk after this failure.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"out.str", "s.txt"}));
}

// A failure in the address part alone does not fail the run: the status is 0 and the street file
// remains usable without addresses.
TEST_F(MapgenTest, AFailedAppendLeavesTheStreetFileWithoutAddresses) {
  dir_.Write("s.txt", "1 2 3 4 5 A | 1 N 2 S 3\n");
  CommandOptions limited;
  limited.fileSizeLimit = 356;  // the street file is 346 bytes; its record would end at 366
  CommandResult result = Run("s.txt\n\nout.str\ny", limited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes + kReading + kWriting +
                                       "\nStreet Segments: 1\nUnique Street Names: 1"
                                       "\nWriting address information."
                                       "\n*** Problem writing address information. ***"
                                       "\nComplete.\nbye!");
  // The limit leaves room for 10 of the record's 20 bytes; comparing the whole file proves that no
  // such fragment stays at its end.
  EXPECT_EQ(dir_.Read("out.str"),
            StreetFile(0, Bytes({1, 0, 3, 0, 2, 0, 4, 0, 0, 0, 5, 0}), 0, Entry("A")));
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
}

// The sizes are 100 * 20 = 2000 and 304 + 100 * 12 + 30 = 1534, so the same limit stops a run with
// addresses and lets one without them finish.
TEST_F(MapgenTest, AnAddressFileThatCannotBeWritten) {
  // 100 segments of one name: the address file needs 2000 bytes, the street
  // file 1534, and only 1600 may be written.
  dir_.Write("s.txt", ManySegments(100));
  CommandOptions limited;
  limited.fileSizeLimit = 1600;
  CommandResult wanted = Run("s.txt\n\nout.str\ny", limited);
  EXPECT_EQ(wanted.status, 1);
  EXPECT_EQ(AfterQuestion(wanted), kAnswerYes + kReading + kTempMessage);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"s.txt"}));

  CommandResult unwanted = Run("s.txt\n\nout.str\nn", limited);
  EXPECT_EQ(unwanted.status, 0);
  EXPECT_EQ(dir_.Read("out.str").size(), 1534u);
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
}

// In fixed notation 1e300 needs 301 digits before the point, and 1e999 is beyond the range of a
// double. Both are refused without leaving an output file.
TEST_F(MapgenTest, ParametersThatDoNotFitAreRefused) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  for (const char* info : {"T\n1e300\n1 1\n1\n1\n1 1 1\n", "T\n1e999\n1 1\n1\n1\n1 1 1\n"}) {
    dir_.Write("info.txt", info);
    CommandResult result = Run("s.txt\ninfo.txt\nout.str\ny");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(AfterQuestion(result),
              kAnswerYes + kReading + kWriting +
                  "\n*** Map parameters cannot be stored: a value is not a number or its text is too long ***");
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"info.txt", "s.txt"}));
  }
}

TEST_F(MapgenTest, EndlessInputsDoNotHang) {
  dir_.Write("s.txt", "1 2 3 4 5 A\n");
  const std::filesystem::path zero = MakeDevice(dir_.path(), "zero", Device::zero);
  // A street text file that never ends a line is refused at its first line.
  CommandResult text = Run("zero\n\nout.str\nn");
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(AfterQuestion(text),
            kAnswerNo + kReading + "\n*** Line longer than 203 characters in input line number: 1 ***\n \n");
  // A map information file whose title line never ends counts as ended there.
  CommandResult info = Run("s.txt\nzero\nout.str\nn");
  EXPECT_EQ(info.status, 0);
  // The title is empty and the values are zeros, unlike the defaults that a missing information
  // file gives: the file was opened, it merely held nothing.
  EXPECT_EQ(dir_.Read("out.str"),
            StreetFile(0, Bytes({1, 0, 3, 0, 2, 0, 4, 0, 0, 0, 5, 0}), 0, Entry("A"), "",
                       "0.000000 0 0 0.000000 0.000000 0.000000 0.000000 0.000000 "));
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
  // Answers from a device of zeros are refused at the first byte.
  CommandOptions zeros;
  zeros.inputFile = zero.string();
  CommandResult answers = Run("", zeros);
  EXPECT_EQ(answers.status, 1);
  const std::string message = "\n*** A file name may not hold a zero byte ***";
  EXPECT_EQ(answers.out.substr(answers.out.size() - message.size()), message);
}

}  // namespace
}  // namespace street_test
