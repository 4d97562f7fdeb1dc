// The conventions every subcommand keeps: --help and --version on standard
// output with status 0, usage errors on standard error with status 2. The
// commands are the rows of the one table, in commands/main.cc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>

#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

// The members are filled by position from the two capture groups of the pattern in CommandTable(),
// so their order here must stay that of the groups: name, then summary.
struct CommandRow {
  std::string name;
  std::string summary;
};

// The rows of the table of subcommands, {"name", "summary", SetUp...}, as
// the source of the program holds them.
std::vector<CommandRow> CommandTable() {
  // The path is joined at compile time from the STREET_SOURCE_DIR literal, so the tests read the
  // source tree and not an installed copy. A file that cannot be opened leaves the text empty, and
  // the search for the table below then fails.
  std::ifstream file(STREET_SOURCE_DIR "/streetmap/commands/main.cc");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const std::size_t begin = source.find("kCommands[] = {");
  // The table ends at the first closing brace that stands at the start of a line after the
  // opening. When the opening was not found, begin is npos and this search gives npos as well.
  const std::size_t end = source.find("\n};", begin);
  std::vector<CommandRow> rows;
  // An empty result makes the loops over the table in the other tests run zero times and pass, so
  // the test of the table itself asserts that there are rows.
  if (begin == std::string::npos || end == std::string::npos) return rows;
  // The slice needs a name of its own: the regex iterator below keeps iterators into this string,
  // and a temporary would be gone before the loop reads its matches.
  const std::string table = source.substr(begin, end - begin);
  // The raw string has the delimiter re because the pattern itself holds a parenthesis followed by
  // a quote, which would end a plain one. A row may run over several lines, but its summary must
  // be one literal without an escaped quote, or the row is passed over.
  const std::regex row(R"re(\{"([^"]*)",\s*"([^"]*)",\s*streetmap::SetUp)re");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
    rows.push_back({(*it)[1], (*it)[2]});
  }
  return rows;
}

// The text with every run of blanks and line ends made one space.
std::string OneLine(const std::string& text) {
  // Blanks at the start are dropped, while a run at the end leaves one space: "  check   a\n
  // file\n" becomes "check a file ". Callers rely on that last space when they look for a phrase
  // with a blank after it. Tabs are kept as they are.
  std::string line;
  for (char c : text) {
    if (c != ' ' && c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

// A subcommand is its file, its row and its section of the manual.
TEST(CommandTable, EachRowHasItsFileItsSectionOfTheManualAndASummaryInLowerCase) {
  const std::vector<CommandRow> rows = CommandTable();
  ASSERT_FALSE(rows.empty());
  // Pins the first row, which also shows that the pattern matches from the top of the table and
  // has not skipped its first entry.
  EXPECT_EQ(rows.front().name, "build");
  std::ifstream manual(STREET_SOURCE_DIR "/man/streetmap.1");
  std::stringstream page;
  page << manual.rdbuf();
  for (const CommandRow& row : rows) {
    EXPECT_TRUE(std::filesystem::is_regular_file(STREET_SOURCE_DIR "/streetmap/commands/" + row.name + ".cc"))
        << row.name;
    // The line ends on both sides make the heading a whole line, so a longer heading that begins
    // with the same name does not count.
    EXPECT_NE(page.str().find("\n.SS " + row.name + "\n"), std::string::npos) << row.name;
    // This has to be an assertion that stops the test, as back() below has no defined result on an
    // empty string.
    ASSERT_FALSE(row.summary.empty()) << row.name;
    EXPECT_TRUE(row.summary[0] >= 'a' && row.summary[0] <= 'z') << row.summary;
    EXPECT_NE(row.summary.back(), '.') << row.summary;
  }
}

TEST_F(StreetmapTest, HelpListsEveryCommand) {
  CommandResult result = Streetmap({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  for (const CommandRow& row : CommandTable()) {
    // The name must open a line after exactly two blanks and be followed by a blank, so a mention
    // of the command inside another's summary is not enough.
    EXPECT_NE(result.out.find("\n  " + row.name + " "), std::string::npos) << row.name;
    // The summary is looked for in the flattened text because the help may wrap it over two lines;
    // the blank after it keeps a longer wording from matching.
    EXPECT_NE(OneLine(result.out).find(" " + row.name + " " + row.summary + " "), std::string::npos) << row.name;
  }
}

TEST_F(StreetmapTest, VersionOnStandardOutput) {
  CommandResult result = Streetmap({"--version"});
  EXPECT_EQ(result.status, 0);
  // The whole output is compared, so a new version number has to be changed here too.
  EXPECT_EQ(result.out, "streetmap 2.01\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(StreetmapTest, EachCommandHasHelp) {
  for (const CommandRow& row : CommandTable()) {
    const std::string& command = row.name;
    for (const char* flag : {"--help", "-h"}) {
      CommandResult result = Streetmap({command, flag});
      EXPECT_EQ(result.status, 0) << command;
      EXPECT_NE(result.out.find(std::string("Usage: streetmap ") + command), std::string::npos) << command;
      EXPECT_EQ(result.err, "") << command;
    }
  }
}

// Every help in the one form: values named for what they are, nothing of
// the parser's own words, no line past 79 columns.
TEST_F(StreetmapTest, EveryHelpNamesItsValuesAndFitsTheTerminal) {
  // The program's own help goes first, and then one run for each row of the table. Every run has
  // at least one word, which the messages below read as run[0].
  std::vector<std::vector<std::string>> runs = {{"--help"}};
  for (const CommandRow& row : CommandTable()) runs.push_back({row.name, "--help"});
  for (const std::vector<std::string>& run : runs) {
    CommandResult result = Streetmap(run);
    ASSERT_EQ(result.status, 0) << run[0];
    // The search minds the case and looks inside words as well: "Options:" and "print this help"
    // pass, while a value named POINTS would fail on the INT in it.
    for (const char* word : {"TEXT", "REQUIRED", "INT", "Excludes", "Needs", "=CP437", "OPTIONS", "SUBCOMMAND",
                             "Print", "Display", "Positionals"}) {
      EXPECT_EQ(result.out.find(word), std::string::npos) << run[0] << " help has " << word << ":\n" << result.out;
    }
    std::istringstream lines(result.out);
    // size() counts bytes, not columns, so a letter outside ASCII in UTF-8 weighs two or more. A
    // line of 79 bytes passes and one of 80 fails.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST_F(StreetmapTest, CheckHelp) {
  CommandResult result = Streetmap({"check", "--help"});
  EXPECT_EQ(result.status, 0);
  // The text is compared whole, blanks included, so a reworded option, another default or a
  // shifted column of check's help must be changed here as well.
  EXPECT_EQ(result.out,
            "check a street text file or a street file and list every problem\n"
            "Usage: streetmap check FILE [-i MAPINFO] [--encoding NAME]\n"
            "\n"
            "Arguments:\n"
            "  FILE                    street text file, street file or tile directory\n"
            "\n"
            "Options:\n"
            "  -h, --help              print this help and exit\n"
            "  -i, --map-info MAPINFO  map information file (title and parameters)\n"
            "      --encoding NAME     the street text's encoding (default: CP437)\n");
  EXPECT_EQ(result.err, "");
}

struct HelpPart {
  // Becomes the end of the test's name through the lambda of the instantiation. GoogleTest accepts
  // only letters, digits and underscores there, and no name twice in one suite.
  std::string label;
  std::string command;
  std::string part;  // in the help, with every run of blanks one space
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of HelpPart.
// Without it a failure would show the value as raw bytes.
void PrintTo(const HelpPart& c, std::ostream* out) { *out << c.label; }

// The fixture is already a GoogleTest test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HelpParts : public StreetmapTest, public ::testing::WithParamInterface<HelpPart> {};

TEST_P(HelpParts, InTheHelp) {
  CommandResult result = Streetmap({GetParam().command, "--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(OneLine(result.out).find(GetParam().part), std::string::npos) << result.out;
}

// A blank at either end of a part holds it to whole words: "default 1600 " does not match "default
// 16000". The usages of build and draw run on to "Arguments:", so an option added at the end of
// either usage line fails here until it is listed.
INSTANTIATE_TEST_SUITE_P(
    Streetmap, HelpParts,
    ::testing::Values(
        HelpPart{"BuildUsage", "build", "Usage: streetmap build STREETS.txt [-i MAPINFO] -o OUT.str [-a] [--strict] "
                                        "[--truncate] [--encoding NAME] Arguments:"},
        HelpPart{"DrawUsage", "draw",
                 "Usage: streetmap draw MAP [-i MAPINFO] -o OUT.png [-f FORMAT] [--width N] [--height N] [--y-down] "
                 "[--style FILE|osm] [--no-labels] [--label-spacing N] [--encoding NAME] [-a] [--check] [--tiles] "
                 "[--mark ADDRESS] [--mark-file FILE] "
                 "Arguments:"},
        HelpPart{"DrawWidth", "draw", " --width N width in pixels (points for PDF), default 1600 "},
        HelpPart{"ExportSrs", "export", " --t-srs SRS reproject into this coordinate system (needs --a-srs) "},
        HelpPart{"ExportDefaultLayer", "export", "layer it holds (default: streets) "},
        HelpPart{"ImportUsage", "import", "[--where EXPR] [--name-field FIELD] [--class-field FIELD] [--class-map FILE|osm] [--fit] "
                                          "[--geotransform X0,Y0,SCALE] [--s-srs SRS] [--t-srs SRS]"},
        HelpPart{"ImportExclusion", "import", "and say how (not with --geotransform) "},
        HelpPart{"InfoEncoding", "info", "any name iconv knows (default: CP437) "},
        HelpPart{"DumpLongOnlyInLine", "dump", "-a, --addresses write"}),
    [](const ::testing::TestParamInfo<HelpPart>& info) { return info.param.label; });

struct UsageCase {
  std::string name;
  // The words after the program's name. The list may be empty, as in NoCommand.
  std::vector<std::string> arguments;
  std::string message;  // a part of the first line on standard error
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageErrors : public StreetmapTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, StatusTwoAndOneMessageOnStandardError) {
  CommandResult result = Streetmap(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // rfind from position 0 can match only at the very start, which makes this a test of the prefix.
  EXPECT_EQ(result.err.rfind("streetmap: ", 0), 0u) << result.err;
  // The message is sought in all of standard error; it is the check before that ties the output to
  // its opening.
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // The fragment begins at the dashes so that it fits both the hint for the program and the hint
  // for one command, which has the command's name before them.
  EXPECT_NE(result.err.find("--help' for more information."), std::string::npos) << result.err;
}

// The test writes none of the files named here, such as a.str and streets.txt. Status 2 therefore
// also shows that the words are refused before a missing input could be reported.
INSTANTIATE_TEST_SUITE_P(
    Streetmap, UsageErrors,
    ::testing::Values(UsageCase{"NoCommand", {}, "A subcommand is required"},
                      UsageCase{"UnknownCommand", {"frobnicate"}, "'frobnicate' is not a streetmap command"},
                      UsageCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
                      UsageCase{"InfoWithoutInput", {"info"}, "MAP is required"},
                      UsageCase{"InfoWithTwoInputs", {"info", "a.str", "b.str"}, "b.str"},
                      UsageCase{"InfoUnknownOption", {"info", "--bogus", "a.str"}, "--bogus"},
                      UsageCase{"InfoUnknownEncoding", {"info", "--encoding", "NO-SUCH-CODE-PAGE", "a.str"},
                                "unknown encoding 'NO-SUCH-CODE-PAGE'"},
                      UsageCase{"InfoEncodingWithoutName", {"info", "a.str", "--encoding"}, "--encoding"},
                      UsageCase{"BuildWithoutOutput", {"build", "streets.txt"}, "--output is required"},
                      UsageCase{"BuildWithoutInput", {"build", "-o", "a.str"}, "STREETS.txt is required"},
                      UsageCase{"BuildOutputWithoutName", {"build", "streets.txt", "-o"}, "--output"},
                      UsageCase{"BuildUnknownOption", {"build", "streets.txt", "-o", "a.str", "-x"}, "-x"},
                      UsageCase{"DumpWithoutInput", {"dump"}, "IN.str is required"},
                      UsageCase{"DumpTwoInputs", {"dump", "a.str", "b.str"}, "b.str"},
                      UsageCase{"CheckWithoutInput", {"check"}, "FILE is required"},
                      UsageCase{"CheckMapInfoWithoutName", {"check", "a.txt", "-i"}, "--map-info"},
                      UsageCase{"LocateNothingToFind", {"locate", "a.str"}, "give one of an ADDRESS, --batch"},
                      UsageCase{"LocateAddressAndPoint", {"locate", "a.str", "1 MAIN ST", "--at", "1,2"},
                                "give one of an ADDRESS, --batch"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// An option that the command does not have is told as such, with the one
// meant when it is spelt as ogr2ogr spells it or a letter or two off.
struct MisspeltCase {
  std::string name;
  std::vector<std::string> arguments;
  // Written without the leading "streetmap: ", which the test puts before it.
  std::string message;  // the first line on standard error
};

void PrintTo(const MisspeltCase& c, std::ostream* out) { *out << c.name; }

class MisspeltOptions : public StreetmapTest, public ::testing::WithParamInterface<MisspeltCase> {};

TEST_P(MisspeltOptions, StatusTwoWithTheOptionMeant) {
  // The file is empty, since the command has to stop at its options; it is there so that the
  // listing at the end has one known name.
  dir_.Write("town.str", "");
  CommandResult result = Streetmap(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // A first word that begins with a dash means that no command was given: "--verison" expects the
  // hint 'streetmap --help', and "info" expects 'streetmap info --help'. Each case needs at least
  // one argument that is not empty, because its first character is read here.
  const std::string command = GetParam().arguments[0][0] == '-' ? "" : " " + GetParam().arguments[0];
  // Equality, and not a search, is what makes the cases without a suggestion count: for "-lco" an
  // added "did you mean" would fail.
  EXPECT_EQ(result.err, "streetmap: " + GetParam().message + "\nTry 'streetmap" + command +
                            " --help' for more information.\n");
  // The listing shows that no output such as out.gpkg or town.png was begun before the refusal.
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"town.str"});
}

// The option meant depends on the command: -s_srs leads to --a-srs in export and to --s-srs in
// import, and -a_srs has no suggestion in import. A value joined by an equals sign is left out of
// the message, so --t_srs=EPSG:3006 is told as --t_srs.
INSTANTIATE_TEST_SUITE_P(
    Streetmap, MisspeltOptions,
    ::testing::Values(
        MisspeltCase{"ExportOgrTargetSrs", {"export", "town.str", "-o", "out.gpkg", "-t_srs", "EPSG:3006"},
                     "unknown option '-t_srs'; did you mean --t-srs?"},
        MisspeltCase{"ExportOgrAssignedSrs", {"export", "town.str", "-a_srs", "EPSG:3006", "-o", "out.gpkg"},
                     "unknown option '-a_srs'; did you mean --a-srs?"},
        MisspeltCase{"ExportOgrSourceSrs", {"export", "town.str", "-o", "out.gpkg", "-s_srs", "EPSG:3006"},
                     "unknown option '-s_srs'; did you mean --a-srs?"},
        MisspeltCase{"ExportOgrLayerName", {"export", "town.str", "-o", "out.gpkg", "-nln", "roads"},
                     "unknown option '-nln'; did you mean --layer?"},
        MisspeltCase{"ExportOgrOverwrite", {"export", "town.str", "-o", "out.gpkg", "-overwrite"},
                     "unknown option '-overwrite'; did you mean --overwrite?"},
        MisspeltCase{"ExportOgrCreationOption", {"export", "town.str", "-o", "out.gpkg", "-lco", "FID=id"},
                     "unknown option '-lco'"},
        MisspeltCase{"ExportUnderscoreWithValue", {"export", "town.str", "-o", "out.gpkg", "--t_srs=EPSG:3006"},
                     "unknown option '--t_srs'; did you mean --t-srs?"},
        MisspeltCase{"ImportOgrSpatialFilter",
                     {"import", "in.gpkg", "-o", "out.str", "-spat", "674000", "6580000", "674500", "6580400"},
                     "unknown option '-spat'; did you mean --bbox?"},
        MisspeltCase{"ImportOgrSpatialFilterSrs", {"import", "in.gpkg", "-o", "out.str", "-spat_srs", "EPSG:4326"},
                     "unknown option '-spat_srs'; did you mean --bbox-srs?"},
        MisspeltCase{"ImportOgrWhere", {"import", "in.gpkg", "-o", "out.str", "-where", "class = 1"},
                     "unknown option '-where'; did you mean --where?"},
        MisspeltCase{"ImportOgrSourceSrs", {"import", "in.gpkg", "-o", "out.str", "-s_srs", "EPSG:3006"},
                     "unknown option '-s_srs'; did you mean --s-srs?"},
        MisspeltCase{"ImportOgrAssignedSrsAfterItsFlag", {"import", "in.gpkg", "-o", "out.str", "-a_srs", "x"},
                     "unknown option '-a_srs'"},
        MisspeltCase{"DrawSwappedLetters", {"draw", "town.str", "-o", "town.png", "--widht", "100"},
                     "unknown option '--widht'; did you mean --width?"},
        MisspeltCase{"DrawCapital", {"draw", "town.str", "-o", "town.png", "--Height", "100"},
                     "unknown option '--Height'; did you mean --height?"},
        MisspeltCase{"DrawLongNameWithOneDash", {"draw", "town.str", "-o", "town.png", "-format", "svg"},
                     "unknown option '-format'; did you mean --format?"},
        MisspeltCase{"InfoMissingLetter", {"info", "town.str", "--jsn"}, "unknown option '--jsn'; did you mean --json?"},
        MisspeltCase{"InfoFarFromEveryOption", {"info", "town.str", "--bogus"}, "unknown option '--bogus'"},
        MisspeltCase{"ProgramVersion", {"--verison"}, "unknown option '--verison'; did you mean --version?"}),
    [](const ::testing::TestParamInfo<MisspeltCase>& info) { return info.param.name; });

// The check reads the words as the parser does: the value of an option is
// never taken for an option, nor a negative number, and the help wins.
TEST_F(StreetmapTest, MisspeltOptionsAreLookedForWhereTheParserLooks) {
  // Here -where is the value of --layer. Status 1 and the missing file show that the words were
  // accepted and the command went on to open its input; taken for an option, -where would have
  // given status 2.
  CommandResult layer = Streetmap({"import", "in.gpkg", "--layer", "-where", "-o", "out.str"});
  EXPECT_EQ(layer.status, 1);
  EXPECT_EQ(layer.err, "streetmap: in.gpkg: No such file or directory\n");
  CommandResult number = Streetmap({"import", "in.gpkg", "--geotransform", "-10,20,1", "-o", "out.str"});
  EXPECT_EQ(number.status, 1);
  EXPECT_EQ(number.err, "streetmap: in.gpkg: No such file or directory\n");
  // The misspelt option stands before --help, so stopping at the first unknown word would fail
  // this.
  CommandResult help = Streetmap({"export", "town.str", "-t_srs", "EPSG:3006", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: streetmap export"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace street_test

namespace street_test {
namespace {

// The completion's answers, one line per `run WORDS...` line of `lines`,
// with the completion file sourced in bash.
CommandResult Complete(const std::filesystem::path& directory, const std::string& lines) {
  CommandOptions options;
  // The script goes to bash on standard input. run sets the variables that bash sets for a
  // completion function, with COMP_CWORD at the last word: "run streetmap ch" has two words and
  // completes index 1. Each run prints one line, an empty one when nothing is offered, so answers
  // can be matched to runs by position.
  options.input =
      "source " STREET_SOURCE_DIR "/streetmap/commands/streetmap.bash-completion\n"
      "complete() { :; }\n"
      "run() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _streetmap; echo \"${COMPREPLY[*]}\"; }\n"
      + lines;
  return RunCommand("/bin/bash", {"-s"}, directory, options);
}

// The bash completion file offers the commands, a command's options as its
// --help lists them, and file names.
TEST_F(StreetmapTest, BashCompletion) {
  dir_.Write("town.str", "");
  CommandResult result = Complete(dir_.path(),
      "run " + StreetmapPath() + " ch\n"
      "run " + StreetmapPath() + " build --s\n"
      "run " + StreetmapPath() + " dump --\n"
      "run " + StreetmapPath() + " info to\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // One line for each run, in order. A new command beginning with "ch", a new option of build
  // beginning with "--s" or another long option of dump changes the expected text.
  EXPECT_EQ(result.out, "check\n--strict\n--help --output --map-info --addresses\ntown.str\n") << result.err;
}

// The first word offers the commands of the table (read from the help),
// and a value is offered as its name in the help says.
TEST_F(StreetmapTest, BashCompletionOffersTheCommandsOfTheTable) {
  dir_.Write("town.str", "");
  // The quoted empty word stands for a cursor after a blank. Without it the word before would be
  // the last one and be completed instead.
  CommandResult result = Complete(dir_.path(),
      "run " + StreetmapPath() + " ''\n"
      "run " + StreetmapPath() + " export town.str --t-srs ''\n"
      "run " + StreetmapPath() + " export town.str -o to\n"
      "run " + StreetmapPath() + " draw town.str -f ''\n");
  EXPECT_EQ(result.status, 0) << result.err;
  std::string commands;
  // The blank after each name also parts the last command from --help, and the names are expected
  // in the order of the table.
  for (const CommandRow& row : CommandTable()) commands += row.name + " ";
  // The empty second line is the answer for --t-srs, whose value has nothing to offer. The formats
  // of draw come in a fixed order.
  EXPECT_EQ(result.out, commands + "--help --version\n\ntown.str\npng svg pdf html\n") << result.err;
}

// A value named FILE|osm offers the word and the file names.
TEST_F(StreetmapTest, BashCompletionOffersTheWordsOfAFileValue) {
  dir_.Write("roads.map", "");
  dir_.Write("osm.geojson", "");
  CommandResult result = Complete(dir_.path(),
      "run " + StreetmapPath() + " import osm.geojson -o town.str --class-map ''\n"
      "run " + StreetmapPath() + " import osm.geojson -o town.str --class-map r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // With nothing typed the word osm comes before the two files; with "r" both osm and osm.geojson
  // drop out. The output town.str is not offered, as it is only named and not written.
  EXPECT_EQ(result.out, "osm osm.geojson roads.map\nroads.map\n") << result.err;
}

}  // namespace
}  // namespace street_test
