/*
 * Checks how a temporary file is taken and removed when its name is already occupied: by a file
 * that another holder has locked, by a stale hard link, by a symbolic link or by a directory. Each
 * test works in its own TempDir; where a rival run is needed, OtherRun opens the same file and
 * tries for its lock. Contents, inodes and file types then show whether anything but the temporary
 * file was touched.
 */
#include "common/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/device_nodes.h"
#include "support/process_runner.h"

namespace street {
namespace {

using street_test::Device;
using street_test::MakeDevice;
using street_test::TempDir;

ino_t InodeOf(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Another live run, as far as the lock goes: an open file of its own that
// holds the lock.
class OtherRun {
 public:
  explicit OtherRun(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY)) {
    // The lock belongs to the open file and not to the process, so this separate open competes
    // with a lock held by the same test program. LOCK_NB makes it fail at once instead of waiting.
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherRun() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(TemporaryFile, OneThatALiveRunHoldsIsNeitherTakenNorRemoved) {
  TempDir dir;
  const std::string name = (dir / "x.tmp").string();
  dir.Write("x.tmp", "records of the other run");
  OtherRun other(name);
  ASSERT_TRUE(other.locked());
  EXPECT_EQ(TakeTemporaryFile(name.c_str()), TakeResult::inUse);
  RemoveTemporaryFile(name.c_str());
  EXPECT_EQ(dir.Read("x.tmp"), "records of the other run");
}

TEST(TemporaryFile, AStaleOneIsMadeAnewAndHeldUntilRemoved) {
  TempDir dir;
  const std::string name = (dir / "x.tmp").string();
  dir.Write("kept.txt", "a file of the user");
  ASSERT_EQ(::link((dir / "kept.txt").c_str(), name.c_str()), 0);  // a hard link left in its place
  const ino_t stale = InodeOf(name);
  ASSERT_EQ(TakeTemporaryFile(name.c_str()), TakeResult::taken);
  // A new inode shows that the name was removed and made again; emptying the file in place would
  // have emptied kept.txt too. As kept.txt still holds the old inode, its number can't be reused
  // for the new file.
  EXPECT_NE(InodeOf(name), stale);
  EXPECT_EQ(dir.Read("x.tmp"), "");
  EXPECT_EQ(dir.Read("kept.txt"), "a file of the user");
  EXPECT_FALSE(OtherRun(name).locked()) << "held by this run";
  EXPECT_EQ(TakeTemporaryFile(name.c_str()), TakeResult::taken) << "taken again after its own";
  RemoveTemporaryFile(name.c_str());
  EXPECT_FALSE(dir.Exists("x.tmp"));
  // Once it is gone the lock has gone with it: a file of that name made
  // afterwards is anybody's.
  dir.Write("x.tmp", "");
  EXPECT_TRUE(OtherRun(name).locked());
}

TEST(TemporaryFile, ALinkIsRemovedAndNeverFollowed) {
  TempDir dir;
  const std::string name = (dir / "x.tmp").string();
  dir.Write("target.txt", "not to be emptied");
  ASSERT_EQ(::symlink((dir / "target.txt").c_str(), name.c_str()), 0);
  ASSERT_EQ(TakeTemporaryFile(name.c_str()), TakeResult::taken);
  // symlink_status does not follow links, so a link left in place would fail here even though its
  // target is a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name)));
  EXPECT_EQ(dir.Read("target.txt"), "not to be emptied");
  RemoveTemporaryFile(name.c_str());

  const std::filesystem::path null = MakeDevice(dir.path(), "null", Device::null);
  ASSERT_EQ(::symlink(null.c_str(), name.c_str()), 0);
  RemoveTemporaryFile(name.c_str());  // a stale link goes at any exit
  EXPECT_FALSE(dir.Exists("x.tmp"));
  EXPECT_TRUE(std::filesystem::is_character_file(null));
}

TEST(TemporaryFile, NothingToMake) {
  TempDir dir;
  std::filesystem::create_directory(dir / "x.tmp");
  EXPECT_EQ(TakeTemporaryFile((dir / "x.tmp").c_str()), TakeResult::failed);
  EXPECT_EQ(TakeTemporaryFile((dir / "missing" / "x.tmp").c_str()), TakeResult::failed);
  // Removal after a failed take has to leave the directory standing.
  RemoveTemporaryFile((dir / "x.tmp").c_str());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x.tmp"));
}

}  // namespace
}  // namespace street
