// The output contract of every subcommand, tried as a careless or hostile
// user would: streams written into, sets replaced whole under signals and
// beside another run, a GeoPackage's other layers kept, inputs never
// overwritten under another name, modes and links kept.
#include <fcntl.h>
#include <linux/fs.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "streetmap/streetmap_fixture.h"
#include "support/device_nodes.h"
#include "support/immutable_file.h"

namespace street_test {
namespace {

// Much smaller than the town, so the tests can tell by content which of the two maps a file holds.
// The third line has a lone quote mark where the others have a street name.
constexpr char kSmallText[] = "0 0 100 0 1 MAIN ST\r\n100 0 100 100 2 OAK AVE\r\n100 100 0 100 2 \"\r\n";

using Files = std::map<std::string, std::string>;

// Each test starts with two street files in the run's directory, town.str and small.str. Tests
// write one over the other and then ask whether the old or the new content is there.
class OutputContract : public StreetmapTest {
 protected:
  // small.str is built without -a. A test that compares it with a map imported with -a has to
  // build its own small-a.str first.
  void SetUp() override {
    BuildExampleWithMapgen("town.str");
    dir_.Write("small.txt", kSmallText);
    ASSERT_EQ(Streetmap({"build", "small.txt", "-o", "small.str"}).status, 0);
  }
  // Every entry of the directory whose name begins with `prefix`, with
  // the bytes of a regular file.
  Files FilesOf(const std::string& prefix) const {
    // Two of these maps are equal only if both the names and the bytes agree, so one comparison
    // finds a changed file, a lost one and a leftover temporary one.
    Files files;
    for (const std::string& name : dir_.List()) {
      // With position 0, rfind tries the start of the name only. An empty prefix matches there
      // too, so FilesOf("") takes in the whole directory.
      if (name.rfind(prefix, 0) != 0) continue;
      // Reading a FIFO that has no writer would block the test, so anything but a regular file is
      // noted by a fixed text. is_regular_file follows links, so a link to a regular file counts
      // by the bytes of its target.
      files[name] = std::filesystem::is_regular_file(dir_ / name) ? dir_.Read(name) : "(not a regular file)";
    }
    return files;
  }
  // A run of streetmap that goes on beside the test; its standard streams
  // are a null device of the test's own, outside the directory of the run.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& setting = "") {
    // Made once, by the parent, and used again by later calls. It lies in streams_ so that
    // listings of dir_ do not show it.
    const std::filesystem::path device = streams_ / "null";
    if (!std::filesystem::exists(device)) MakeDevice(streams_.path(), "null", Device::null);
    pid_t pid = fork();
    // The parent returns at once with the child still running; the caller has to collect it with
    // waitpid.
    if (pid != 0) return pid;
    // The child leaves by _exit, here and below, so that it does not run the exit handlers and
    // destructors it copied from the test process. The codes 126 and 127 reach the caller's
    // waitpid as a failed run.
    if (chdir(dir_.path().c_str()) != 0) _exit(126);
    int null = open(device.c_str(), O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // putenv keeps the pointer and does not copy the text. That is enough here, as `setting` lives
    // until execv, and only the child's environment changes.
    if (!setting.empty()) putenv(const_cast<char*>(setting.c_str()));
    std::vector<std::string> words = {StreetmapPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `words`, which must not grow or change from here on.
    // execv needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed, since on success it does not return.
    _exit(127);
  }
  TempDir streams_;
};

// lstat looks at the link itself, where stat would look at its target. A path that does not exist
// gives false.
bool IsLink(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

TEST_F(OutputContract, StandardOutputIsWrittenIntoUnderEveryName) {
  const Files before = FilesOf("");
  // Three names of one stream. /dev/stdout is itself a link, so an output put in place by a rename
  // would replace it; the last check of the test looks for that.
  for (const char* output : {"-", "/dev/stdout", "/dev/fd/1"}) {
    CommandResult run = Streetmap({"export", "town.str", "-o", output, "-f", "GeoJSON"});
    EXPECT_EQ(run.status, 0) << output << run.err;
    EXPECT_NE(run.out.find("\"FeatureCollection\""), std::string::npos) << output;
    EXPECT_NE(run.out.find("MAIN ST"), std::string::npos) << output;
  }
  // A stream takes the format's own file; the files beside it are named.
  CommandResult csv = Streetmap({"export", "town.str", "-o", "-", "-f", "CSV"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("WKT,segment,name,", 0), 0u) << csv.out.substr(0, 80);
  EXPECT_NE(csv.err.find("streetmap: note: standard output takes the CSV file alone; streets.csvt, streets.prj "
                         "beside it left out\n"),
            std::string::npos)
      << csv.err;
  CommandResult built = Streetmap({"build", "streets.txt", "-i", "mapinfo.txt", "-a", "-o", "-"});
  EXPECT_EQ(built.status, 0) << built.err;
  // The stream must carry the same bytes as the file, not merely a map of the same content.
  EXPECT_EQ(built.out, dir_.Read("town.str"));
  CommandResult drawn = Streetmap({"draw", "town.str", "-o", "-", "--format", "svg"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_NE(drawn.out.find("<svg"), std::string::npos);
  EXPECT_EQ(FilesOf(""), before);
  EXPECT_TRUE(IsLink("/dev/stdout"));
}

TEST_F(OutputContract, FifosAndDevicesAreWrittenIntoNeverReplaced) {
  // The same export into a regular file, to compare with what comes through the FIFO.
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "plain.geojson"}).status, 0);
  ASSERT_EQ(mkfifo((dir_ / "p.geojson").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_ / "p.str").c_str(), 0600), 0);
  MakeDevice(dir_.path(), "n.geojson", Device::null);
  // Opening a FIFO for writing blocks until someone opens it for reading, so the reader runs in a
  // thread of its own beside the command. The thread copies `name`, because the parameter is gone
  // once the lambda returns; `got` is a reference and must outlive the join.
  auto readFifo = [&](const char* name, std::string& got) {
    return std::thread([this, name, &got] {
      std::ifstream in(dir_ / name, std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
  };
  std::string geoJson, streetFile;
  std::thread first = readFifo("p.geojson", geoJson);
  EXPECT_EQ(Streetmap({"export", "town.str", "-o", "p.geojson"}).status, 0);
  // The reader ends when the writer closes the FIFO. Only after the join may its string be read
  // here.
  first.join();
  EXPECT_EQ(geoJson, dir_.Read("plain.geojson"));
  std::thread second = readFifo("p.str", streetFile);
  EXPECT_EQ(Streetmap({"build", "streets.txt", "-i", "mapinfo.txt", "-a", "-o", "p.str"}).status, 0);
  second.join();
  EXPECT_EQ(streetFile, dir_.Read("town.str"));
  EXPECT_EQ(Streetmap({"export", "town.str", "-o", "n.geojson"}).status, 0);
  struct stat status;
  // lstat shows what now stands under the name. A regular file here would mean that the node was
  // replaced rather than written into.
  ASSERT_EQ(lstat((dir_ / "p.geojson").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_EQ(lstat((dir_ / "n.geojson").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(OutputContract, FormatsThatNeedAFileOrAreBinaryAreRefusedBeforeAnything) {
  ASSERT_EQ(mkfifo((dir_ / "p.gpkg").c_str(), 0600), 0);
  int master = -1, slave = -1;
  // The slave end serves as a terminal for standard output. Both ends stay open until the last
  // case has run, as closing the master would hang up the terminal.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string terminal = ttyname(slave);
  struct Case {
    std::vector<std::string> arguments;
    std::string terminalOutput;  // empty: standard output is a pipe
    std::string message;
  };
  const Case cases[] = {
      {{"export", "town.str", "-o", "p.gpkg"}, "", "p.gpkg: a GeoPackage needs a regular file; name one"},
      {{"export", "town.str", "-o", "-", "-f", "ESRI Shapefile"}, "", "standard output: a Shapefile needs a regular file; name one"},
      {{"build", "streets.txt", "-o", "-"}, terminal,
       "standard output: a street file is binary and is not written to a terminal; redirect it or name a file"},
      {{"draw", "town.str", "-o", "-", "-f", "png"}, terminal, "standard output: a PNG picture is binary"},
      {{"draw", "town.str", "-o", "-", "-f", "pdf"}, terminal, "standard output: a PDF document is binary"},
      {{"export", "town.str", "-o", "-", "-f", "FlatGeobuf"}, terminal, "standard output: FlatGeobuf is binary"},
  };
  const Files before = FilesOf("");
  for (const Case& c : cases) {
    CommandOptions options;
    options.standardOutput = c.terminalOutput;
    // Opening p.gpkg for writing would block, since nothing reads that FIFO. The deadline turns
    // such a hang into a failed check.
    options.deadlineSeconds = 20;
    CommandResult run = Streetmap(c.arguments, options);
    EXPECT_EQ(run.status, 1) << c.arguments[3] << run.err;
    // Some of the messages in the table are only the beginning of the full text, so the check
    // searches for them and does not compare the whole output.
    EXPECT_NE(run.err.find("streetmap: " + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(run.timedOut);
  }
  close(master);
  close(slave);
  EXPECT_EQ(FilesOf(""), before);
}

TEST_F(OutputContract, AGeoPackageKeepsEveryLayerItHolds) {
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "project.gpkg", "--layer", "roads"}).status, 0);
  // No --layer here, so the layer gets the default name, streets. As the file holds only roads so
  // far, no --overwrite is needed.
  CommandResult added = Streetmap({"export", "town.str", "-o", "project.gpkg"});
  ASSERT_EQ(added.status, 0) << added.err;
  auto layerComesBack = [&](const std::string& layer, const std::string& original) {
    CommandResult back = Streetmap({"import", "project.gpkg", "--layer", layer, "-o", "back.str", "-a"});
    EXPECT_EQ(back.status, 0) << back.err;
    std::string expected = dir_.Read(original);
    // Compared inside EXPECT_TRUE, so that a failure does not print two binary files.
    EXPECT_TRUE(dir_.Read("back.str") == expected) << layer;
  };
  // layerComesBack imports with -a, so the map it is compared with must be built with -a as well.
  ASSERT_EQ(Streetmap({"build", "small.txt", "-a", "-o", "small-a.str"}).status, 0);
  layerComesBack("roads", "small-a.str");
  layerComesBack("streets", "town.str");

  const std::string kept = dir_.Read("project.gpkg");
  CommandResult again = Streetmap({"export", "small.str", "-o", "project.gpkg"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "streetmap: project.gpkg: it already holds a layer streets; --overwrite replaces it, --layer names "
            "another\n");
  EXPECT_EQ(dir_.Read("project.gpkg"), kept);

  // --overwrite replaces the layer of that name and not the file: roads must still come back, and
  // streets now holds the small map.
  CommandResult replaced = Streetmap({"export", "small.str", "-o", "project.gpkg", "--overwrite"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  layerComesBack("roads", "small-a.str");
  layerComesBack("streets", "small-a.str");

  dir_.Write("not.gpkg", "a user's notes, named as a GeoPackage");
  CommandResult foreign = Streetmap({"export", "small.str", "-o", "not.gpkg"});
  EXPECT_EQ(foreign.status, 1);
  EXPECT_NE(foreign.err.find("not a GeoPackage that GDAL can open"), std::string::npos) << foreign.err;
  EXPECT_EQ(dir_.Read("not.gpkg"), "a user's notes, named as a GeoPackage");
}

// Ends an export of the town over the small map's file at each step of the
// output layer, with each signal. A signal that can be held (all but
// SIGKILL) that comes while the files take their names waits until all have
// them: the new set. Before that: the old set, whole. Nothing else is left.
TEST_F(OutputContract, SignalsAtEveryStepLeaveTheOldOrTheNewSetWhole) {
  // The finished exports lie in a subdirectory, where the removal of the out. files below does not
  // reach them.
  std::filesystem::create_directory(dir_ / "expected");
  for (const std::string extension : {"gpkg", "geojson", "shp"}) {
    const std::string output = "out." + extension;
    ASSERT_EQ(Streetmap({"export", "town.str", "-o", "expected/" + output}).status, 0);
    ASSERT_EQ(Streetmap({"import", "expected/" + output, "-o", "new.str", "-a"}).status, 0);
    // The new set is recognised by what an import of it gives, not by the bytes of the exported
    // files.
    const std::string newMap = dir_.Read("new.str");
    for (const std::string point : {"written", "prepared", "renamed"}) {
      for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        // SIGKILL cannot be held: it may cut between two renames of a set.
        if (signalNumber == SIGKILL && point == "renamed" && extension == "shp") continue;
        for (const std::string& name : dir_.List()) {
          if (name.rfind("out.", 0) == 0) std::filesystem::remove(dir_ / name);
        }
        ASSERT_EQ(Streetmap({"export", "small.str", "-o", output, "--overwrite"}).status, 0);
        const Files old = FilesOf("out.");
        // The old and the new set have the same file names, so the listing after the run must
        // equal this one; any further name is a leftover.
        const std::vector<std::string> names = dir_.List();
        CommandOptions options;
        options.environment = {"STREETMAP_TEST_RAISE=" + point + ":" + std::to_string(signalNumber)};
        CommandResult run = Streetmap({"export", "town.str", "-o", output, "--overwrite"}, options);
        const std::string step = output + " " + point + " " + std::to_string(signalNumber);
        EXPECT_EQ(run.status, 128 + signalNumber) << step << run.err;
        EXPECT_EQ(dir_.List(), names) << step;
        // Three outcomes: SIGTERM at "written" is not held and leaves the old set. SIGTERM at
        // "prepared" is held and leaves the new one, while SIGKILL at "prepared" leaves the old.
        // SIGKILL at "renamed" is not held either, but the single file already has its name, so
        // the new set is expected.
        const bool held = signalNumber != SIGKILL && point != "written";
        if (!held && (point == "written" || point == "prepared")) {
          EXPECT_TRUE(FilesOf("out.") == old) << step;
        } else {
          CommandResult back = Streetmap({"import", output, "-o", "back.str", "-a"});
          EXPECT_EQ(back.status, 0) << step << back.err;
          EXPECT_TRUE(dir_.Read("back.str") == newMap) << step;
        }
      }
    }
  }
}

// The first run stops (SIGSTOP) after each of its renames; the second waits
// for the first's lock and then puts its own set in place, whole.
TEST_F(OutputContract, TwoExportsOfOneShapefileNeverMixTheirSets) {
  std::filesystem::create_directory(dir_ / "expected");
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "expected/roads.shp"}).status, 0);
  pid_t first = Start({"export", "small.str", "-o", "roads.shp"}, "STREETMAP_TEST_RAISE=renamed:19");
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops, not only when it ends. The first run now
  // stands still with only part of its set renamed.
  ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status));
  pid_t second = Start({"export", "town.str", "-o", "roads.shp"});
  // Until the second run waits for the lock (or a while has passed).
  for (int i = 0; i < 400; ++i) {
    // wchan names the kernel function in which a process sleeps. The loop looks for "lock" in it
    // for about 2 seconds, 400 times 5 ms, and then goes on in either case.
    std::ifstream wchan("/proc/" + std::to_string(second) + "/wchan");
    std::string where;
    wchan >> where;
    if (where.find("lock") != std::string::npos) break;
    usleep(5000);
  }
  // The first run stops again after each further rename, so it is continued until it ends. It has
  // to be waited for before the second, which needs its lock.
  for (;;) {
    kill(first, SIGCONT);
    ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
    if (!WIFSTOPPED(status)) break;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The second run finished last, so each member must be the town's. One file of the small map
  // among them would be a mixed set.
  for (const char* extension : {"shp", "shx", "dbf", "prj", "cpg"}) {
    const std::string name = std::string("roads.") + extension;
    EXPECT_TRUE(dir_.Read(name) == dir_.Read("expected/" + name)) << name;
  }
}

TEST_F(OutputContract, AnInputIsNeverOverwrittenUnderTheNameOfASetsMember) {
  // The inputs are text, but bear the names that the members of the set town.shp would take. The
  // output's own name differs from both, so comparing that name alone would not find the clash.
  dir_.Write("town.dbf", ReadExample("streets.txt"));
  dir_.Write("town.prj", ReadExample("mapinfo.txt"));
  CommandResult exported = Streetmap({"export", "town.dbf", "-i", "town.prj", "-o", "town.shp"});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("town.shp: the output is the input town.dbf"), std::string::npos) << exported.err;
  EXPECT_EQ(dir_.Read("town.dbf"), ReadExample("streets.txt"));
  EXPECT_EQ(dir_.Read("town.prj"), ReadExample("mapinfo.txt"));
  EXPECT_FALSE(dir_.Exists("town.shp"));

  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "m.shp"}).status, 0);
  const Files set = FilesOf("m.");
  // The other way round: m.shp is the named input, but m.dbf belongs to what is read with it.
  CommandResult imported = Streetmap({"import", "m.shp", "-o", "m.dbf"});
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err, "streetmap: m.dbf: the output is the input m.shp (m.dbf of its Shapefile set)\n");
  EXPECT_EQ(FilesOf("m."), set);
}

TEST_F(OutputContract, ModesAreKeptForEveryFormat) {
  for (const char* output : {"p.gpkg", "p.geojson", "p.shp", "p.png", "p.str"}) {
    const bool picture = std::string(output).ends_with(".png");
    const bool streetFile = std::string(output).ends_with(".str");
    std::vector<std::string> arguments = {"export", "town.str", "-o", output};
    if (picture) arguments = {"draw", "town.str", "-o", output};
    if (streetFile) arguments = {"build", "streets.txt", "-o", output};
    ASSERT_EQ(Streetmap(arguments).status, 0) << output;
    // The second run must find a mode set on purpose and keep it, though it puts new content in
    // place.
    ASSERT_EQ(chmod((dir_ / output).c_str(), 0600), 0);
    if (!picture && !streetFile) arguments.push_back("--overwrite");
    CommandResult again = Streetmap(arguments);
    EXPECT_EQ(again.status, 0) << output << again.err;
    struct stat status;
    ASSERT_EQ(stat((dir_ / output).c_str(), &status), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. For the
    // Shapefile only the .shp member is looked at.
    EXPECT_EQ(status.st_mode & 07777, 0600u) << output;
  }
}

TEST_F(OutputContract, EveryOutputOfARunOrNone) {
  dir_.Write("a.txt", "old a");
  dir_.Write("b.inf", "old b");
  dir_.Write("t.txt", "old t");
  dir_.Write("t.inf", "old t info");
  // An immutable file can be neither written nor replaced, even by root, so the second output of
  // each run is bound to fail after the first one could have been written.
  if (!SetImmutable(dir_ / "b.inf", true)) GTEST_SKIP() << "no immutable flag on this file system";
  SetImmutable(dir_ / "t.inf", true);
  CommandResult dumped = Streetmap({"dump", "town.str", "-o", "a.txt", "-i", "b.inf"});
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "town.geojson"}).status, 0);
  CommandResult imported = Streetmap({"import", "town.geojson", "-o", "t.txt"});
  // The flags come off before the results are checked, because an immutable file cannot be deleted
  // with its directory.
  SetImmutable(dir_ / "b.inf", false);
  SetImmutable(dir_ / "t.inf", false);
  EXPECT_EQ(dumped.status, 1);
  EXPECT_EQ(dumped.err, "streetmap: b.inf: Operation not permitted\n");
  EXPECT_EQ(dir_.Read("a.txt"), "old a");
  EXPECT_EQ(imported.status, 1);
  // The import may print other messages first, so only the text from the last "streetmap:" on is
  // compared.
  EXPECT_EQ(imported.err.substr(imported.err.rfind("streetmap:")), "streetmap: t.inf: Operation not permitted\n");
  EXPECT_EQ(dir_.Read("t.txt"), "old t");
}

TEST_F(OutputContract, ALinkOfAnotherUserInASharedDirectoryIsNotFollowed) {
  dir_.Write("root-file", "precious");
  std::filesystem::create_directory(dir_ / "sticky");
  // World-writable with the sticky bit, as /tmp is: any user can put a link there.
  ASSERT_EQ(chmod((dir_ / "sticky").c_str(), 01777), 0);
  std::filesystem::create_symlink("../root-file", dir_ / "sticky/out.str");
  // lchown changes the owner of the link itself; chown would follow it and give away root-file.
  // Giving a file to another user needs root's rights.
  ASSERT_EQ(lchown((dir_ / "sticky/out.str").c_str(), 65534, 65534), 0);
  CommandResult planted = Streetmap({"build", "streets.txt", "-o", "sticky/out.str"});
  EXPECT_EQ(planted.status, 1);
  EXPECT_EQ(planted.err,
            "streetmap: sticky/out.str: a symbolic link of another user in a shared directory; not followed\n");
  EXPECT_EQ(dir_.Read("root-file"), "precious");
  EXPECT_TRUE(IsLink((dir_ / "sticky/out.str").c_str()));

  // The caller's own link there is followed, and stays a link.
  std::filesystem::create_symlink("../root-file", dir_ / "sticky/mine.str");
  CommandResult own = Streetmap({"build", "small.txt", "-o", "sticky/mine.str"});
  EXPECT_EQ(own.status, 0) << own.err;
  // The bytes arrived in the target, through the link.
  EXPECT_EQ(dir_.Read("root-file"), dir_.Read("small.str"));
  EXPECT_TRUE(IsLink((dir_ / "sticky/mine.str").c_str()));
}

TEST_F(OutputContract, SigkillWhileWritingLeavesNothingBehind) {
  const Files before = FilesOf("");
  CommandOptions options;
  // Signal 9 is SIGKILL, which no handler can catch, so the program gets no chance to clean up.
  // The directory must therefore show no temporary name at this step, and town.str must still hold
  // its old bytes.
  options.environment = {"STREETMAP_TEST_RAISE=written:9"};
  CommandResult run = Streetmap({"build", "small.txt", "-o", "town.str"}, options);
  EXPECT_EQ(run.status, 128 + SIGKILL);
  EXPECT_EQ(FilesOf(""), before);
}

}  // namespace
}  // namespace street_test
