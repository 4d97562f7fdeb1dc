/*
 * Runs mapdump with its answers piped in and checks how the dialogue ends: on an empty or
 * unreadable answer, on a refused name, or with all answers taken. A test puts files into dir_,
 * passes the answers to Run, then compares the exit status, the console text and the files left
 * behind. Several tests loop over cases in one directory, so what one run leaves there is what the
 * next one finds.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process/mapdump_support.h"

namespace street_test {
namespace {

using MapdumpDialogue = MapdumpTest;

// The planted mapdump.tmp gives the empty listing its meaning: a run that never touched the file
// would leave it there.
TEST_F(MapdumpDialogue, EmptyFirstAnswerQuitsAndRemovesTheTemporaryFile) {
  dir_.Write("mapdump.tmp", "stale");
  CommandResult result = Run("\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kMapdumpBanner + kInputPrompt + "\nbye!");
  EXPECT_TRUE(dir_.List().empty());
}

// A read of standard input that fails is no empty answer: the run ends
// with the system's reason and status 1, and the temporary file goes as
// on every way out. A directory as standard input opens, but cannot be read.
TEST_F(MapdumpDialogue, AStandardInputThatCannotBeReadEndsTheRun) {
  std::filesystem::create_directory(dir_ / "answers");
  dir_.Write("mapdump.tmp", "stale");
  CommandOptions options;
  options.inputFile = (dir_ / "answers").string();
  CommandResult result = Run("", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kMapdumpBanner + kInputPrompt + "\n*** Cannot read standard input: Is a directory ***");
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"answers"});
}

TEST_F(MapdumpDialogue, EmptyAnswerAtALaterPromptQuits) {
  struct Case {
    std::string input;
    std::string output;
  };
  // In the second case the y behind the empty answer goes unused, as the output stops at the third
  // prompt. In the third, out.txt is cut off by the end of input and still counts as a name; the
  // next prompt finds nothing and quits as for an empty line.
  const Case cases[] = {
      {"in.str\n\n", kMapdumpBanner + kInputPrompt + kStreetTextPrompt + "\nbye!"},
      {"in.str\nout.txt\n\ny", kMapdumpBanner + kInputPrompt + kStreetTextPrompt + kMapInfoPrompt + "\nbye!"},
      {"in.str\nout.txt", kMapdumpBanner + kInputPrompt + kStreetTextPrompt + kMapInfoPrompt + "\nbye!"},
  };
  for (const Case& c : cases) {
    dir_.Write("in.str", SampleParts().Bytes());
    CommandResult result = Run(c.input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.output);
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"in.str"});
  }
}

TEST_F(MapdumpDialogue, TheAddressKey) {
  struct Case {
    std::string key;
    bool yes;
  };
  // Only y and Y ask for addresses; a newline, the end of input and other keys such as x mean no.
  // The key goes in without a newline, so one character is enough.
  const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\n", false}, {"", false}, {"x", false}};
  for (const Case& c : cases) {
    dir_.Write("in.str", SampleParts().Bytes());
    CommandResult result = Run("in.str\nout.txt\nout.inf\n" + c.key);
    EXPECT_EQ(result.status, 0) << c.key;
    // The run prints more after the dialogue, so only as many characters as Dialogue(c.yes) has
    // are compared. Its last piece is the reply to the key, which is therefore covered.
    EXPECT_EQ(result.out.substr(0, Dialogue(c.yes).size()), Dialogue(c.yes)) << c.key;
    EXPECT_EQ(dir_.Read("out.txt"), c.yes ? kSampleTextWithAddresses : kSampleText) << c.key;
  }
}

TEST_F(MapdumpDialogue, AnAnswerOfMoreThanNinetyNineCharactersIsRefused) {
  const std::string longName(100, 'a');
  const std::string refusal = "\n*** A file name may have at most 99 characters ***";
  const std::string inputs[] = {longName + "\n", "in.str\n" + longName + "\n",
                                "in.str\nout.txt\n" + longName + "\ny"};
  for (const std::string& input : inputs) {
    dir_.Write("in.str", SampleParts().Bytes());
    dir_.Write("mapdump.tmp", "stale");
    CommandResult result = Run(input);
    EXPECT_EQ(result.status, 1);
    // Without this check a short output would make the subtraction below wrap around, and substr
    // would throw instead of the test reporting a mismatch.
    ASSERT_GE(result.out.size(), refusal.size());
    EXPECT_EQ(result.out.substr(result.out.size() - refusal.size()), refusal);
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"in.str"});
  }
  // 99 characters are a name like any other.
  const std::string name99(99, 'b');
  // No file of this name exists, so the read error proves that the name passed the length check
  // and was tried as the input.
  CommandResult result = Run(Answers(name99, "out.txt", "out.inf", 'n'));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(AfterReading(result), ReadError(name99));
}

TEST_F(MapdumpDialogue, NamesThatDifferOnlyInCaseAreDifferent) {
  dir_.Write("in.str", SampleParts().Bytes());
  // This needs a file system that tells upper from lower case; elsewhere the three names would be
  // one file.
  CommandResult result = Run(Answers("in.str", "IN.str", "In.Str", 'n'));
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(dir_.Read("IN.str"), kSampleText);
  EXPECT_EQ(dir_.Read("In.Str"), kSampleMapInfo);
}

// No output may replace the input, the other output or the temporary file,
// under any spelling; the input stays as it was.
TEST_F(MapdumpDialogue, TheNameCheck) {
  const std::string street = SampleParts().Bytes();
  dir_.Write("in.str", street);
  // The links reach the same file under other names, so comparing the spelling alone cannot catch
  // them. The directory sub is there so that sub/../in.str can be resolved.
  std::filesystem::create_hard_link(dir_ / "in.str", dir_ / "hard.str");
  std::filesystem::create_symlink("in.str", dir_ / "soft.str");
  std::filesystem::create_directory(dir_ / "sub");
  struct Case {
    std::string input, streetText, mapInfo;
  };
  // Five cases set the street text against the input, two the map information against the input,
  // two the outputs against each other, and three an output against mapdump.tmp. For out.txt and
  // ./out.txt neither file exists yet, so the match cannot rest on an existing file.
  const Case cases[] = {
      {"in.str", "in.str", "out.inf"},
      {"in.str", "./in.str", "out.inf"},
      {"in.str", "hard.str", "out.inf"},
      {"in.str", "soft.str", "out.inf"},
      {"in.str", "sub/../in.str", "out.inf"},
      {"in.str", "out.txt", "in.str"},
      {"soft.str", "out.txt", "./in.str"},
      {"in.str", "out.txt", "out.txt"},
      {"in.str", "out.txt", "./out.txt"},
      {"in.str", "mapdump.tmp", "out.inf"},
      {"in.str", "out.txt", "./mapdump.tmp"},
      {"in.str", "out.txt", "sub/../mapdump.tmp"},
  };
  for (const Case& c : cases) {
    CommandResult result = Run(Answers(c.input, c.streetText, c.mapInfo, 'y'));
    const std::string label = c.input + " " + c.streetText + " " + c.mapInfo;
    EXPECT_EQ(result.status, 1) << label;
    EXPECT_EQ(result.out, Dialogue(true) + kNamesMustDiffer) << label;
    EXPECT_EQ(dir_.Read("in.str"), street) << label;
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"hard.str", "in.str", "soft.str", "sub"})) << label;
  }
}

// A file of the temporary file's name given as an output is refused and kept.
TEST_F(MapdumpDialogue, AnOutputNamedAsAnExistingTemporaryFileIsRefusedAndKept) {
  const std::string street = SampleParts().Bytes();
  dir_.Write("in.str", street);
  for (const char* names : {"in.str\nmapdump.tmp\nout.inf\ny", "in.str\nout.txt\n./mapdump.tmp\nn"}) {
    dir_.Write("mapdump.tmp", "mine");
    CommandResult result = Run(names);
    EXPECT_EQ(result.status, 1) << names;
    EXPECT_EQ(result.out.substr(result.out.size() - kNamesMustDiffer.size()), kNamesMustDiffer);
    EXPECT_EQ(dir_.Read("mapdump.tmp"), "mine") << names;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.str", "mapdump.tmp"})) << names;
  }
}

// An input that names the temporary file is the user's file: it is refused
// and kept, also when the dialogue ends before the name check.
TEST_F(MapdumpDialogue, AnInputNamedAsTheTemporaryFileIsRefusedAndKept) {
  const std::string street = SampleParts().Bytes();
  std::filesystem::create_directory(dir_ / "sub");
  struct Case {
    std::string input;
    int status;
    std::string outputTail;
  };
  // Four cases reach the name check, two quit on an empty answer and one fails on an overlong
  // name. All must keep the file, although the same endings remove a mapdump.tmp that was not
  // named as the input.
  const Case cases[] = {
      {Answers("mapdump.tmp", "out.txt", "out.inf", 'y'), 1, kNamesMustDiffer},
      {Answers("./mapdump.tmp", "out.txt", "out.inf", 'n'), 1, kNamesMustDiffer},
      {Answers("sub/../mapdump.tmp", "out.txt", "out.inf", 'n'), 1, kNamesMustDiffer},
      {Answers("mapdump.tmp", "mapdump.tmp", "out.inf", 'n'), 1, kNamesMustDiffer},
      {"mapdump.tmp\n\n", 0, kStreetTextPrompt + "\nbye!"},
      {"mapdump.tmp\nout.txt\n\n", 0, kMapInfoPrompt + "\nbye!"},
      {"mapdump.tmp\n" + std::string(100, 'x') + "\n", 1,
       "\n*** A file name may have at most 99 characters ***"},
  };
  for (const Case& c : cases) {
    // A valid street file, so the refusal cannot come from its contents.
    dir_.Write("mapdump.tmp", street);
    CommandResult result = Run(c.input);
    EXPECT_EQ(result.status, c.status) << c.input;
    ASSERT_GE(result.out.size(), c.outputTail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - c.outputTail.size()), c.outputTail) << c.input;
    EXPECT_EQ(dir_.Read("mapdump.tmp"), street) << c.input;
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"mapdump.tmp", "sub"})) << c.input;
  }
}

}  // namespace
}  // namespace street_test
