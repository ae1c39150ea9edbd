#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/tool/temp_folder.hpp"
#include "tools/balls_sim/atomic_file.hpp"

namespace {

TEST(AtomicFile, AppearsOnlyWhenCommitted) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  {
    std::variant<AtomicFile, std::string> opened = AtomicFile::open(path);
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(opened));
    AtomicFile& file = std::get<AtomicFile>(opened);
    EXPECT_FALSE(std::filesystem::exists(path));  // only the temporary exists while the run goes on
    EXPECT_EQ(folder.entries().size(), 1u);
    EXPECT_EQ(file.commit("whole\ncontent\n"), std::nullopt);
  }
  EXPECT_EQ(readFile(path), "whole\ncontent\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.csv"});
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, AbandonedLeavesTheOldFileAndNoTemporary) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  writeFile(path, "old\n");
  {
    std::variant<AtomicFile, std::string> opened = AtomicFile::open(path);
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(opened));
    AtomicFile moved(std::move(std::get<AtomicFile>(opened)));  // a moved-from file must not remove the temporary twice
    EXPECT_EQ(folder.entries().size(), 2u);
  }
  EXPECT_EQ(readFile(path), "old\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFile, WrittenButNotPublishedStaysHidden) {
  TempFolder folder;
  const std::string first = folder.file("first.csv");
  const std::string second = folder.file("second.png");
  {
    std::variant<AtomicFile, std::string> a = AtomicFile::open(first);
    std::variant<AtomicFile, std::string> b = AtomicFile::open(second);
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(a) && std::holds_alternative<AtomicFile>(b));
    EXPECT_EQ(std::get<AtomicFile>(a).write("one\n"), std::nullopt);
    EXPECT_EQ(std::get<AtomicFile>(b).write("two\n"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(std::get<AtomicFile>(a).publish(), std::nullopt);
    // b is dropped unpublished, as when a later output fails.
  }
  EXPECT_EQ(readFile(first), "one\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"first.csv"});
}

TEST(AtomicFile, ReplacesAnExistingFileWhole) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  writeFile(path, std::string(10000, 'x'));
  std::variant<AtomicFile, std::string> opened = AtomicFile::open(path);
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(opened));
  EXPECT_EQ(std::get<AtomicFile>(opened).commit("short\n"), std::nullopt);
  EXPECT_EQ(readFile(path), "short\n");
}

TEST(AtomicFile, NamesTheFileAndTheReasonWhenItCannotBeMade) {
  TempFolder folder;
  struct Case {
    std::string path;
    const char* reason;
  };
  std::filesystem::create_directory(folder.path / "taken");
  const Case cases[] = {
      {folder.file("missing/out.csv"), "No such file or directory"},
      {folder.file("taken"), "Is a directory"},
  };
  for (const Case& bad : cases) {
    std::variant<AtomicFile, std::string> opened = AtomicFile::open(bad.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << bad.path;
    EXPECT_EQ(std::get<std::string>(opened), bad.path + ": " + bad.reason);
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
}

}  // namespace
