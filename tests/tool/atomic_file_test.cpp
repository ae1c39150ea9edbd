#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/tool/temp_folder.hpp"
#include "tools/balls_sim/atomic_file.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Drops the file type bits of st_mode and keeps the permission, set-id and sticky bits, so the
  // result compares directly with an octal mode.
  return info.st_mode & 07777;
}

// Sets the umask for one scope.
struct ScopedUmask {
  // umask installs the new mask and returns the old one, so this one call also saves what the
  // destructor restores.
  explicit ScopedUmask(mode_t mask) : before(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before); }
  mode_t before;
};

TEST(AtomicFile, AppearsOnlyWhenCommitted) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  {
    // Fixes the mask so that the mode checked at the end does not depend on who runs the test:
    // 0666 without 022 is 0644.
    const ScopedUmask mask(022);
    AtomicFile file(path);
    EXPECT_FALSE(std::filesystem::exists(path));  // only the temporary exists while the run goes on
    EXPECT_EQ(folder.entries().size(), 1u);
    file.commit("whole\ncontent\n");
  }
  EXPECT_EQ(readFile(path), "whole\ncontent\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(modeOf(path), 0644u);
}

TEST(AtomicFile, AbandonedLeavesTheOldFileAndNoTemporary) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  writeFile(path, "old\n");
  {
    AtomicFile opened(path);
    AtomicFile moved(std::move(opened));  // a moved-from file must not remove the temporary twice
    // The two entries are the old out.csv and the one temporary, which now belongs to the moved-to
    // object.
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
    AtomicFile a(first);
    AtomicFile b(second);
    a.write("one\n");
    b.write("two\n");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    // Only a is published; write alone left both targets absent, as the two checks above show.
    a.publish();
    // b is dropped unpublished, as when a later output fails.
  }
  EXPECT_EQ(readFile(first), "one\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"first.csv"});
}

TEST(AtomicFile, ReplacesAnExistingFileWhole) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  writeFile(path, std::string(10000, 'x'));
  // The unnamed object is destroyed at the end of this statement, before the read. The new text is
  // far shorter than the old 10000 bytes, so any remainder of them would show.
  AtomicFile(path).commit("short\n");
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
      {folder.file(std::string(256, 'n')), "File name too long"},
  };
  for (const Case& bad : cases) {
    try {
      AtomicFile file(bad.path);
      ADD_FAILURE() << bad.path << " was opened";
    } catch (const SimError& error) {
      EXPECT_EQ(error.what(), "balls-sim: '" + bad.path + "': " + bad.reason);
      EXPECT_EQ(error.status(), ExitStatus::fileError);
    }
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
}

// The one temporary in the folder, by path.
std::string temporaryIn(const TempFolder& folder) {
  std::vector<std::string> temporaries;
  for (const std::string& name : folder.entries()) {
    if (name.find(".tmp-") != std::string::npos) temporaries.push_back(folder.file(name));
  }
  EXPECT_EQ(temporaries.size(), 1u);
  return temporaries.empty() ? std::string() : temporaries.front();
}

// A replaced file keeps its permissions, and a new one gets what the umask leaves of 0666, as a
// shell's redirection would give them. While the run goes on, the temporary is readable by no one
// the finished file will not be readable by (a 0600 file's new content stays private).
TEST(AtomicFile, KeepsAnExistingFilesModeAndHonoursTheUmaskForANewOne) {
  TempFolder folder;
  struct Case {
    std::optional<mode_t> existing;  // nothing: no file there yet
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {0600, 022, 0600},         {0640, 077, 0640},         {0664, 022, 0664},       {0755, 0, 0755},
      {std::nullopt, 077, 0600}, {std::nullopt, 022, 0644}, {std::nullopt, 0, 0666}, {std::nullopt, 027, 0640},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Only root may write into a file without permissions; it keeps having none.
  if (::geteuid() == 0) all.push_back({0000, 022, 0000});
  int n = 0;
  for (const Case& c : all) {
    const std::string path = folder.file("out" + std::to_string(n++) + ".csv");
    if (c.existing) {
      writeFile(path, "old\n");
      ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
    }
    {
      const ScopedUmask mask(c.umask);
      AtomicFile file(path);
      EXPECT_EQ(modeOf(temporaryIn(folder)), c.expected & ~c.umask) << path << " umask " << std::oct << c.umask;
      file.commit("new\n");
    }
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(modeOf(path), c.expected) << path << " umask " << std::oct << c.umask;
  }
}

// A file that was not there when the output was opened and appears during the run was made by
// someone else meanwhile: it is not replaced, whoever may write it, and the temporary goes.
TEST(AtomicFile, AFileThatAppearsDuringTheRunIsNotReplaced) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  AtomicFile file(path);
  file.write("new\n");
  writeFile(path, "someone else's\n");
  try {
    file.publish();
    ADD_FAILURE() << "replaced what appeared";
  } catch (const SimError& error) {
    EXPECT_EQ(error.what(), "balls-sim: '" + path + "': appeared during the run; left as it is");
    EXPECT_EQ(error.status(), ExitStatus::fileError);
  }
  EXPECT_EQ(readFile(path), "someone else's\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.csv"});
}

// The temporary's name is cut so that it fits wherever the target's name fits.
TEST(AtomicFile, ALongNameThatFitsIsWrittenAndItsTemporaryFitsToo) {
  EXPECT_EQ(temporaryPattern("dir/out.csv", 255), "dir/out.csv.tmp-XXXXXX");
  EXPECT_EQ(temporaryPattern("/abs", 255), "/abs.tmp-XXXXXX");
  // The suffix takes 11 characters, so a limit of 255 leaves 244 for the name: 250 letters lose
  // their last 6. The limit counts the last path component alone, which is why "d/" in the next
  // check costs nothing.
  EXPECT_EQ(temporaryPattern(std::string(250, 'a'), 255), std::string(244, 'a') + ".tmp-XXXXXX");
  EXPECT_EQ(temporaryPattern("d/" + std::string(255, 'b'), 255), "d/" + std::string(244, 'b') + ".tmp-XXXXXX");

  TempFolder folder;
  // 244 is the longest name whose temporary fits uncut (244 + 11 = 255), 245 the first that has to
  // be cut, and 255 the limit itself.
  for (const std::size_t length : {244u, 245u, 250u, 255u}) {
    const std::string path = folder.file(std::string(length, 'x'));
    AtomicFile(path).commit("kept\n");
    EXPECT_EQ(readFile(path), "kept\n") << length;
    std::filesystem::remove(path);
  }
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
