// Whole-or-nothing outputs and inputs read whole, on the file system.
#include "streetmap/io/output_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "support/device_nodes.h"
#include "support/immutable_file.h"
#include "support/process_runner.h"

namespace streetmap {
namespace {

using street_test::Device;
using street_test::MakeDevice;
using street_test::SetImmutable;
using street_test::TempDir;

TEST(OutputFile, WritesAndReplacesWhole) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteWholeFile((dir / "a.str").string(), "first", error)) << error;
  ASSERT_TRUE(WriteWholeFile((dir / "a.str").string(), "second", error)) << error;
  EXPECT_EQ(dir.Read("a.str"), "second");
  // One name in the listing proves that neither write left a temporary file beside its target.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"a.str"});
}

TEST(OutputFile, SeveralOutputsNoneReplacedWhenOneFails) {
  TempDir dir;
  dir.Write("a.txt", "old a");
  std::filesystem::create_directory(dir / "b.inf");
  std::string error;
  // The output that can be written comes first. Replacing the outputs one at a time would already
  // have changed a.txt when the directory at b.inf is refused, so its old text shows that every
  // target is checked before the first is replaced.
  EXPECT_FALSE(WriteWholeFiles({{(dir / "a.txt").string(), "new a"}, {(dir / "b.inf").string(), "new b"}}, error));
  EXPECT_EQ(error, (dir / "b.inf").string() + ": Is a directory");
  EXPECT_EQ(dir.Read("a.txt"), "old a");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.txt", "b.inf"}));
}

TEST(OutputFile, ReadsWholeAndRefusesEndlessInputs) {
  TempDir dir;
  std::string big(200000, 'x');
  // The letters repeat every 23 bytes, which fits no power-of-two block size, so a block lost or
  // read twice shows up in the comparison. After a lost block of 4096 bytes, for example, the rest
  // would be off by 4096 % 23 = 2 letters.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  dir.Write("big", big);
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile((dir / "big").string(), bytes, error));
  EXPECT_EQ(bytes, big);
  // A pipe has no size to go by: what is read grows as it comes.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The writer needs its own thread: a pipe by default holds far less than 200000 bytes, so
  // writing it all before the read below starts would block for good.
  std::thread writer([&] {
    std::string_view left = big;
    while (!left.empty()) {
      // A write to a pipe may take only part of what is offered, so the loop drops the part taken
      // and offers the rest.
      const ssize_t written = write(ends[1], left.data(), left.size());
      if (written <= 0) break;
      left.remove_prefix(static_cast<std::size_t>(written));
    }
    // The reader meets the end of the input only once the write end is closed.
    close(ends[1]);
  });
  // The result is kept and asserted after the join, because an ASSERT that returned while the
  // thread was still joinable would end the whole test program.
  const bool read = ReadWholeFile("/dev/fd/" + std::to_string(ends[0]), bytes, error);
  writer.join();
  close(ends[0]);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(bytes, big);
  // This device never reports an end, so the read can stop only at a limit of its own, reported
  // with the text of EFBIG.
  const std::string zero = MakeDevice(dir.path(), "zero", Device::zero).string();
  EXPECT_FALSE(ReadWholeFile(zero, bytes, error));
  EXPECT_EQ(error, zero + ": File too large");
  EXPECT_FALSE(ReadWholeFile((dir / "none").string(), bytes, error));
  EXPECT_EQ(error, (dir / "none").string() + ": No such file or directory");
}

TEST(OutputFile, ARenameThatFailsPutsTheEarlierOutputsBack) {
  TempDir dir;
  dir.Write("a.txt", "old a");
  dir.Write("b.inf", "old b");
  if (!SetImmutable(dir / "b.inf", true)) GTEST_SKIP() << "no immutable flag on this file system";
  std::string error;
  // The immutable file is last and cannot be renamed over, even by root. By then a.txt may have
  // its new text and new.txt may exist, so the first has to be put back and the second removed.
  const bool written = WriteWholeFiles({{(dir / "a.txt").string(), "new a"},
                                        {(dir / "new.txt").string(), "new c"},
                                        {(dir / "b.inf").string(), "new b"}},
                                       error);
  // The flag comes off before any check, since an immutable file cannot be unlinked and would keep
  // its directory from being removed.
  SetImmutable(dir / "b.inf", false);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, (dir / "b.inf").string() + ": Operation not permitted");
  EXPECT_EQ(dir.Read("a.txt"), "old a");
  EXPECT_EQ(dir.Read("b.inf"), "old b");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.txt", "b.inf"}));
}

TEST(OutputFile, ASetIsReplacedWholeAndItsStaleMembersRemoved) {
  TempDir dir;
  for (const char* name : {"roads.shp", "roads.shx", "roads.dbf", "roads.qix"}) dir.Write(name, "old");
  std::string error;
  // The last argument names files to remove along with the replacement: roads.shx and roads.qix
  // belong to the old set and have no new contents here.
  ASSERT_TRUE(WriteWholeFiles({{(dir / "roads.shp").string(), "shp"}, {(dir / "roads.dbf").string(), "dbf"}},
                              error, {(dir / "roads.shx").string(), (dir / "roads.qix").string()}))
      << error;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"roads.dbf", "roads.shp"}));
  EXPECT_EQ(dir.Read("roads.shp"), "shp");
  EXPECT_EQ(dir.Read("roads.dbf"), "dbf");
}

TEST(OutputFile, DevicesAndFifosAreWrittenIntoNeverReplaced) {
  TempDir dir;
  MakeDevice(dir.path(), "null", Device::null);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for reading waits for a writer and the other way round, so the two ends have to
  // be opened from different threads.
  std::thread reader([&] {
    std::ifstream in(dir / "pipe", std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  std::string error;
  EXPECT_TRUE(WriteWholeFiles({{(dir / "null").string(), "into the device"}, {(dir / "pipe").string(), "piped"}},
                              error))
      << error;
  // The thread fills the string without a lock, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(got, "piped");
  struct stat status;
  // lstat looks at the name itself: had a regular file been renamed over the node, the type checks
  // would fail.
  ASSERT_EQ(lstat((dir / "null").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  ASSERT_EQ(lstat((dir / "pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"null", "pipe"}));
}

TEST(OutputFile, AnOpenDescriptorIsWrittenIntoAsItIs) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string error;
  // No thread is needed here, as the 22 bytes fit into the pipe before anything reads them.
  EXPECT_TRUE(WriteWholeFile("/dev/fd/" + std::to_string(ends[1]), "through the descriptor", error)) << error;
  close(ends[1]);
  char buffer[64];
  const ssize_t got = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  // A failed read gives -1, which as a size would be enormous. Raised to 0 it makes an empty
  // string, and the comparison fails cleanly.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "through the descriptor");
}

struct Place {
  std::string label;
  std::string output;
  // Decides how the row is checked: if true, place and path are compared; if false, only the error
  // text, and the row's place is a filler.
  bool resolves;
  OutputPlace place;
  std::string pathOrError;  // relative to the scratch directory; "$" stands for it
};

// A failure report names the case by its label, not by its bytes.
void PrintTo(const Place& c, std::ostream* out) { *out << c.label; }

class OutputPlaces : public ::testing::TestWithParam<Place> {};

TEST_P(OutputPlaces, ResolveAsTheKernelWould) {
  TempDir dir;
  dir.Write("plain", "x");
  std::filesystem::create_directory(dir / "directory");
  std::filesystem::create_symlink("plain", dir / "link");
  std::filesystem::create_symlink("link", dir / "link-to-link");
  std::filesystem::create_symlink("nothing", dir / "dangling");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A shared sticky directory with links of other users planted in it.
  std::filesystem::create_directory(dir / "sticky");
  // The mode is set by chmod because the umask would trim the one given at creation.
  ASSERT_EQ(chmod((dir / "sticky").c_str(), 01777), 0);
  std::filesystem::create_symlink("../plain", dir / "sticky/planted");
  // lchown changes the owner of the link and not of the file it points to. Giving a file to
  // another user takes privilege.
  ASSERT_EQ(lchown((dir / "sticky/planted").c_str(), 65534, 65534), 0);
  std::filesystem::create_symlink("../plain", dir / "sticky/mine");

  auto expand = [&](std::string text) {
    // Each search starts again at the front, so this ends only if the scratch path itself holds no
    // dollar sign.
    for (std::size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, dir.path().string());
    return text;
  };
  const Place& c = GetParam();
  OutputTarget target;
  std::string error;
  ASSERT_EQ(ResolveOutput(expand(c.output), target, error), c.resolves) << error;
  if (c.resolves) {
    EXPECT_EQ(target.place, c.place);
    EXPECT_EQ(target.path, expand(c.pathOrError));
  } else {
    EXPECT_EQ(error, expand(c.pathOrError));
  }
}

// A relative link is joined to the directory it lies in and not tidied: sticky/mine holds ../plain
// and gives $/sticky/../plain. The planted link holds the same text and differs only in its owner,
// which alone gets it refused.
INSTANTIATE_TEST_SUITE_P(
    All, OutputPlaces,
    ::testing::Values(
        Place{"NewFile", "$/new.str", true, OutputPlace::newFile, "$/new.str"},
        Place{"RegularFile", "$/plain", true, OutputPlace::regularFile, "$/plain"},
        Place{"LinkToItsTarget", "$/link-to-link", true, OutputPlace::regularFile, "$/plain"},
        Place{"DanglingLinkMakesItsTarget", "$/dangling", true, OutputPlace::newFile, "$/nothing"},
        Place{"Fifo", "$/fifo", true, OutputPlace::stream, "$/fifo"},
        Place{"StandardOutput", "-", true, OutputPlace::stream, "-"},
        Place{"OwnLinkInStickyDirectory", "$/sticky/mine", true, OutputPlace::regularFile, "$/sticky/../plain"},
        Place{"OthersLinkInStickyDirectory", "$/sticky/planted", false, OutputPlace::newFile,
              "$/sticky/planted: a symbolic link of another user in a shared directory; not followed"},
        Place{"Directory", "$/directory", false, OutputPlace::newFile, "$/directory: Is a directory"},
        Place{"NoDirectory", "$/none/out.str", false, OutputPlace::newFile, "$/none/out.str: No such file or directory"},
        Place{"FileAsDirectory", "$/plain/out.str", false, OutputPlace::newFile, "$/plain/out.str: Not a directory"}),
    [](const ::testing::TestParamInfo<Place>& info) { return info.param.label; });

TEST(OutputFile, ShapefileSetsAreInputsUnderEveryName) {
  TempDir dir;
  dir.Write("town.dbf", "a street text named as a table");
  dir.Write("m.shp", "shapes");
  dir.Write("m.dbf", "the table");
  std::string error;
  // town.shp does not exist, yet it counts as the input because the set it would belong to
  // includes town.dbf.
  EXPECT_TRUE(OutputIsAnInput((dir / "town.shp").string(), {(dir / "town.dbf").string()}, error));
  // Here the set is that of the input: m.dbf belongs to m.shp, and the message names both.
  EXPECT_TRUE(OutputIsAnInput((dir / "m.dbf").string(), {(dir / "m.shp").string()}, error));
  EXPECT_EQ(error, (dir / "m.dbf").string() + ": the output is the input " + (dir / "m.shp").string() + " (" +
                       (dir / "m.dbf").string() + " of its Shapefile set)");
  EXPECT_FALSE(OutputIsAnInput((dir / "other.shp").string(), {(dir / "m.shp").string()}, error));
  // The members keep the case of the extension given, and an extension counts only at the end of
  // the whole path, not in a directory's name.
  EXPECT_EQ(ShapefileSetOf("a/B.SHP").at(2), "a/B.DBF");
  EXPECT_TRUE(ShapefileSetOf("a.shp/b").empty());
}

}  // namespace
}  // namespace streetmap
