// Whole-or-nothing outputs and inputs read whole, on the file system.
#include "streetmap/output_file.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "support/process_runner.h"

namespace streetmap {
namespace {

using street_test::TempDir;

TEST(OutputFile, WritesAndReplacesWhole) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteWholeFile((dir / "a.str").string(), "first", error)) << error;
  ASSERT_TRUE(WriteWholeFile((dir / "a.str").string(), "second", error)) << error;
  EXPECT_EQ(dir.Read("a.str"), "second");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"a.str"});
}

TEST(OutputFile, SeveralOutputsNoneReplacedWhenOneFails) {
  TempDir dir;
  dir.Write("a.txt", "old a");
  std::filesystem::create_directory(dir / "b.inf");
  std::string error;
  EXPECT_FALSE(WriteWholeFiles({{(dir / "a.txt").string(), "new a"}, {(dir / "b.inf").string(), "new b"}}, error));
  EXPECT_EQ(error, (dir / "b.inf").string() + ": Is a directory");
  EXPECT_EQ(dir.Read("a.txt"), "old a");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.txt", "b.inf"}));
}

TEST(OutputFile, ReadsWholeAndRefusesEndlessInputs) {
  TempDir dir;
  std::string big(200000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  dir.Write("big", big);
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile((dir / "big").string(), bytes, error));
  EXPECT_EQ(bytes, big);
  // A pipe has no size to go by: what is read grows as it comes.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    std::string_view left = big;
    while (!left.empty()) {
      const ssize_t written = write(ends[1], left.data(), left.size());
      if (written <= 0) break;
      left.remove_prefix(static_cast<std::size_t>(written));
    }
    close(ends[1]);
  });
  const bool read = ReadWholeFile("/dev/fd/" + std::to_string(ends[0]), bytes, error);
  writer.join();
  close(ends[0]);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(bytes, big);
  EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, error));
  EXPECT_EQ(error, "/dev/zero: File too large");
  EXPECT_FALSE(ReadWholeFile((dir / "none").string(), bytes, error));
  EXPECT_EQ(error, (dir / "none").string() + ": No such file or directory");
}

TEST(PendingOutput, CommitMovesEveryFileAndTheDestructorCleansUp) {
  TempDir dir;
  dir.Write("roads.shp", "old");
  {
    PendingOutput pending((dir / "roads.shp").string());
    std::string error;
    std::string path = pending.TemporaryPath(error);
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_EQ(std::filesystem::path(path).filename(), "roads.shp");
    std::filesystem::path temporary = std::filesystem::path(path).parent_path();
    std::ofstream(temporary / "roads.shp") << "new";
    std::ofstream(temporary / "roads.dbf") << "table";
    ASSERT_TRUE(pending.Commit(error)) << error;
  }
  EXPECT_EQ(dir.Read("roads.shp"), "new");
  EXPECT_EQ(dir.Read("roads.dbf"), "table");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"roads.dbf", "roads.shp"}));
  {
    PendingOutput abandoned((dir / "roads.shp").string());
    std::string error;
    std::string path = abandoned.TemporaryPath(error);
    std::ofstream(path) << "half";
  }
  EXPECT_EQ(dir.Read("roads.shp"), "new");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"roads.dbf", "roads.shp"}));
}

}  // namespace
}  // namespace streetmap
