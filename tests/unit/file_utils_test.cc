/*
 * Checks the file helpers against the real file system: the drive prefix of a name, free disk
 * space, appending the tail of one file to another, telling whether two names mean one file, and
 * the buffered File. Tests that touch the disk work in a TempDir of their own, which is removed
 * with everything in it. Write failures come from a device node that stands for a full disk. The
 * helpers that return int give 1 for success or yes and 0 for failure or no.
 */
#include "common/file_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "common/file_system.h"
#include "support/device_nodes.h"
#include "support/process_runner.h"

namespace street {
namespace {

using street_test::Device;
using street_test::MakeDevice;
using street_test::TempDir;

// The letter gives its place in the alphabet in either case, so b is 2 and Z is 26. Blanks around
// it are skipped, exactly one letter may stand before the colon, and the first colon decides.
// Anything else is 0.
TEST(DriveOfFileName, ReadsTheDrivePrefix) {
  struct Case {
    const char* name;
    int drive;
  };
  const Case cases[] = {{"b:data.txt", 2}, {" c :x", 3}, {"Z:", 26}, {"data.txt", 0},
                        {"ab:x", 0},        {"1:x", 0},   {":x", 0},  {"a:b:c", 1}};
  for (const Case& c : cases) EXPECT_EQ(DriveOfFileName(c.name), c.drive) << c.name;
}

// The file x is never made: the space is that of the directory it would lie in, so a name yet to
// be created can be asked about.
TEST(DiskSpace, NeverOverflowsAndFailsForAMissingDirectory) {
  TempDir dir;
  int64_t freeBytes = -1;
  std::string name = (dir / "x").string();
  // Other tests write and delete files meanwhile: the boundary is judged
  // on a measure that stood still around both questions.
  int equalNeed = -1, smallerNeed = -1;
  // Ends at the first round whose measure is the same before and after. If none of the 20 is, the
  // answers of the last round are judged.
  for (int attempt = 0; attempt < 20; ++attempt) {
    ASSERT_EQ(DiskFreeBytes(name.c_str(), freeBytes), 1);
    equalNeed = HasDiskSpace(name.c_str(), freeBytes);
    smallerNeed = HasDiskSpace(name.c_str(), freeBytes - 1);
    int64_t after = -1;
    ASSERT_EQ(DiskFreeBytes(name.c_str(), after), 1);
    if (after == freeBytes) break;
  }
  EXPECT_GT(freeBytes, 0);
  EXPECT_EQ(equalNeed, 0) << "equal to the need is not enough";
  EXPECT_EQ(smallerNeed, 1);
  // freeBytes is positive up to here, so the 0 expected below shows that a failed call sets it
  // too. Even a need of 0 bytes is then not met.
  std::string missing = (dir / "no/such/dir/x").string();
  EXPECT_EQ(DiskFreeBytes(missing.c_str(), freeBytes), 0);
  EXPECT_EQ(freeBytes, 0);
  EXPECT_EQ(HasDiskSpace(missing.c_str(), 0), 0);
}

// The files live in a directory made anew for each test, and transfer is the buffer that
// AppendFileTail copies through.
class AppendFileTailTest : public ::testing::Test {
 protected:
  // Returns a temporary string, so a c_str() taken from it is good for the call it is passed to
  // and must not be kept.
  std::string Path(const char* name) { return (dir_ / name).string(); }
  TempDir dir_;
  uint8_t transfer[kTransferBufferSize];
};

// The source is one byte longer than two full buffers, so the copy needs at least three rounds.
// The second call appends to what the first one left. Its offset needs a source of at least 65000
// bytes, or substr throws, so the transfer buffer cannot shrink below 32500 bytes without changing
// this test.
TEST_F(AppendFileTailTest, CopiesFromTheOffsetOntoTheEnd) {
  std::string source;
  for (int i = 0; i < 2 * kTransferBufferSize + 1; ++i) source += static_cast<char>(i * 7);
  dir_.Write("src", source);
  dir_.Write("dst", "head");
  ASSERT_EQ(AppendFileTail(Path("src").c_str(), 0, Path("dst").c_str(), transfer), 1);
  EXPECT_EQ(dir_.Read("dst"), "head" + source);
  ASSERT_EQ(AppendFileTail(Path("src").c_str(), 65000, Path("dst").c_str(), transfer), 1);
  EXPECT_EQ(dir_.Read("dst"), "head" + source + source.substr(65000));
}

// A file is not appended to itself, and its bytes stay as they were. Offset 3 is the very end of
// "abc": an empty tail counts as success and still makes the destination.
TEST_F(AppendFileTailTest, RefusalsAndTheEmptyTail) {
  dir_.Write("src", "abc");
  EXPECT_EQ(AppendFileTail(Path("src").c_str(), 0, Path("src").c_str(), transfer), 0);
  EXPECT_EQ(dir_.Read("src"), "abc");
  EXPECT_EQ(AppendFileTail(Path("none").c_str(), 0, Path("made").c_str(), transfer), 0);
  EXPECT_TRUE(dir_.Exists("made")) << "the destination is opened before the source is judged";
  EXPECT_EQ(AppendFileTail(Path("src").c_str(), 3, Path("empty").c_str(), transfer), 1);
  EXPECT_EQ(dir_.Read("empty"), "");
  EXPECT_EQ(AppendFileTail(Path("src").c_str(), 0, Path("no/dir/dst").c_str(), transfer), 0);
  ASSERT_EQ(::mkdir(Path("adir").c_str(), 0755), 0);
  EXPECT_EQ(AppendFileTail(Path("adir").c_str(), 0, Path("fromdir").c_str(), transfer), 0)
      << "a directory as the source is a failed read";
}

// The source is in order and the device takes no bytes, so the 0 has to come from the write side.
TEST_F(AppendFileTailTest, AFailedWriteIsAFailedCopy) {
  dir_.Write("src", std::string(1000, 'x'));
  MakeDevice(dir_.path(), "full", Device::full);
  EXPECT_EQ(AppendFileTail(Path("src").c_str(), 0, Path("full").c_str(), transfer), 0);
}

// The hard link has a path of its own, so comparing resolved paths would not be enough for
// existing files. For names that do not exist yet there is no file to compare, and the two
// spellings have to be matched as paths.
TEST(SameFile, NamesOfOneFile) {
  TempDir dir;
  dir.Write("a", "1");
  dir.Write("b", "2");
  std::string a = (dir / "a").string(), b = (dir / "b").string();
  std::string dotted = (dir / "." / "a").string();
  std::string link = (dir / "link").string(), hard = (dir / "hard").string();
  ASSERT_EQ(::symlink(a.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
  EXPECT_TRUE(SameFile(a.c_str(), a.c_str()));
  EXPECT_TRUE(SameFile(a.c_str(), dotted.c_str()));
  EXPECT_TRUE(SameFile(a.c_str(), link.c_str()));
  EXPECT_TRUE(SameFile(a.c_str(), hard.c_str()));
  EXPECT_FALSE(SameFile(a.c_str(), b.c_str()));
  std::string newFile = (dir / "new").string(), newDotted = (dir / "." / "new").string();
  EXPECT_TRUE(SameFile(newFile.c_str(), newDotted.c_str())) << "one name to be, spelt twice";
  EXPECT_FALSE(SameFile(newFile.c_str(), a.c_str()));
  EXPECT_TRUE(SameFile("", ""));
  EXPECT_FALSE(SameFile("", newFile.c_str()));
}

// The 64-byte buffer is no multiple of the 20-byte record, so the fourth record already crosses
// its end. Declared before the file, the buffer also outlives it.
TEST(BufferedFile, GathersWritesAndServesReads) {
  TempDir dir;
  std::string name = (dir / "f").string();
  uint8_t buffer[64];
  File file;
  ASSERT_TRUE(file.Open(name.c_str(), OpenMode::readWriteEmpty));
  file.UseBuffer(buffer, sizeof buffer);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    uint8_t record[20];
    for (uint8_t& b : record) b = static_cast<uint8_t>(i);
    // The end must count bytes that may still wait in the buffer, or the next record would land on
    // top of them.
    ASSERT_EQ(file.SeekEnd(), 20 * i);
    ASSERT_TRUE(file.Write(record, 20));
    expected.append(20, static_cast<char>(i));
  }
  uint8_t replacement[20];
  for (uint8_t& b : replacement) b = 0xEE;
  // Goes back to overwrite record 3, bytes 60 to 79, then record 49, bytes 980 to 999. Neither may
  // change the length or the neighbours.
  ASSERT_TRUE(file.SeekTo(20 * 3));
  ASSERT_TRUE(file.Write(replacement, 20));
  ASSERT_TRUE(file.SeekTo(20 * 49));
  ASSERT_TRUE(file.Write(replacement, 20));
  expected.replace(60, 20, std::string(20, '\xEE'));
  expected.replace(980, 20, std::string(20, '\xEE'));
  uint8_t back[30];
  // Bytes 50 to 79 take in the second half of record 2 and all of the replaced record 3, so the
  // read must see the new bytes.
  ASSERT_TRUE(file.SeekTo(50));
  ASSERT_EQ(file.Read(back, 30), 30);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 30), expected.substr(50, 30));
  // The file has 1000 bytes, so 10 of the 30 asked for are left, and a short count is no error.
  ASSERT_TRUE(file.SeekTo(990));
  EXPECT_EQ(file.Read(back, 30), 10);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(dir.Read("f"), expected);
}

// The ten bytes fit in the buffer, so Write succeeds before the device has refused anything. Only
// the result of Close tells that they were lost, which is why a caller must check it.
TEST(BufferedFile, APendingWriteThatFailsIsReportedAtClose) {
  TempDir dir;
  const std::string full = MakeDevice(dir.path(), "full", Device::full).string();
  uint8_t buffer[64];
  File file;
  ASSERT_TRUE(file.Open(full.c_str(), OpenMode::create));
  file.UseBuffer(buffer, sizeof buffer);
  uint8_t bytes[10] = {};
  EXPECT_TRUE(file.Write(bytes, sizeof bytes));
  EXPECT_FALSE(file.Close());
}

}  // namespace
}  // namespace street
