// How balls-sim writes an output, for every kind of thing that can stand at its path. Every
// fixture lives in the test's own folder (the terminal comes from openpty): no test ever opens a
// device node of the machine.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/tool/file_kind_fixtures.hpp"
#include "tests/tool/sim_failure.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tools/balls_sim/output_target.hpp"

namespace {

// Opens the target, writes the text in two parts and commits it; the first failure's message.
std::optional<std::string> writeThrough(const std::string& path, const std::string& first, const std::string& second) {
  return failureOf([&] {
    OutputTarget target = OutputTarget::open(path);
    target.write(first);
    target.write(second);
    OutputTarget* targets[] = {&target};
    commitOutputs(targets);
  });
}

struct FileCase {
  const char* what;
  std::function<void(TempFolder&)> make;                        // what stands at out.csv before the run
  std::string fileWritten;                                      // the regular file that must end up with the text
  std::vector<std::pair<std::string, std::string>> kindsAfter;  // path, fileKind afterwards
};

TEST(OutputTarget, FilesAreReplacedWholeAndLinksStayLinks) {
  const FileCase cases[] = {
      {"nothing there", [](TempFolder&) {}, "out.csv", {{"out.csv", "file"}}},
      {"a regular file",
       [](TempFolder& f) { writeFile(f.file("out.csv"), std::string(5000, 'x')); },
       "out.csv",
       {{"out.csv", "file"}}},
      {"a link to a file",
       [](TempFolder& f) {
         writeFile(f.file("target.csv"), "old\n");
         std::filesystem::create_symlink("target.csv", f.file("out.csv"));
       },
       "target.csv",
       {{"out.csv", "link"}, {"target.csv", "file"}}},
      {"a link to a file in another folder, through a second link",
       [](TempFolder& f) {
         std::filesystem::create_directory(f.path / "sub");
         writeFile(f.file("sub/target.csv"), "old\n");
         std::filesystem::create_symlink("sub/middle.csv", f.file("out.csv"));
         std::filesystem::create_symlink("target.csv", f.file("sub/middle.csv"));
       },
       "sub/target.csv",
       {{"out.csv", "link"}, {"sub/middle.csv", "link"}, {"sub/target.csv", "file"}}},
      {"a link to a file not yet there",
       [](TempFolder& f) { std::filesystem::create_symlink("made.csv", f.file("out.csv")); },
       "made.csv",
       {{"out.csv", "link"}, {"made.csv", "file"}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    const std::vector<std::string> before = folder.entries();
    EXPECT_EQ(writeThrough(folder.file("out.csv"), "whole\n", "text\n"), std::nullopt);
    EXPECT_EQ(readFile(folder.file(c.fileWritten)), "whole\ntext\n");
    for (const auto& [path, kind] : c.kindsAfter) EXPECT_EQ(fileKind(folder.file(path)), kind) << path;
    // No temporary left, and nothing else made but the file the links lead to.
    std::vector<std::string> after = folder.entries();
    EXPECT_LE(after.size(), before.size() + 1);
    for (const std::string& name : after) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
}

TEST(OutputTarget, AFifoIsWrittenStraightIntoAndStaysAFifo) {
  TempFolder folder;
  const std::string path = folder.file("pipe");
  FifoReader reader(path);
  EXPECT_EQ(writeThrough(path, "through ", "the pipe\n"), std::nullopt);
  EXPECT_EQ(reader.received(), "through the pipe\n");
  EXPECT_EQ(fileKind(path), "fifo");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
}

TEST(OutputTarget, ATerminalIsWrittenStraightIntoAndStaysADevice) {
  PseudoTerminal terminal;
  EXPECT_EQ(writeThrough(terminal.devicePath(), "to the ", "terminal\n"), std::nullopt);
  EXPECT_EQ(terminal.received(), "to the terminal\n");
  EXPECT_EQ(fileKind(terminal.devicePath()), "character device");
}

TEST(OutputTarget, AStreamThatCannotTakeTheBytesFailsWithTheReason) {
  // The reader goes away after a few bytes, as `head` does; without SIGPIPE ignored (balls-sim
  // ignores it) the write would end the process instead of failing.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  TempFolder folder;
  const std::string path = folder.file("pipe");
  std::optional<std::string> error;
  {
    FifoReader reader(path, 4);
    OutputTarget target = OutputTarget::open(path);
    // More than the pipe holds: the reader takes the first part and goes.
    error = failureOf([&] { target.write(std::string(1 << 20, 'x')); });
    EXPECT_GE(reader.received().size(), 4u);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(error, "balls-sim: '" + path + "': Broken pipe");
  EXPECT_EQ(fileKind(path), "fifo");
}

TEST(OutputTarget, ASocketIsRefusedAndLeftAsItIs) {
  TempFolder folder;
  const std::string path = folder.file("sock");
  BoundSocket socket(path);
  for (const std::string& named : {path, folder.file("link-to-sock")}) {
    if (named != path) std::filesystem::create_symlink("sock", named);
    EXPECT_EQ(failureOf([&] { OutputTarget::open(named); }),
              "balls-sim: '" + named + "': is a socket; balls-sim writes only to files, character devices and FIFOs");
  }
  EXPECT_EQ(fileKind(path), "socket");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link-to-sock", "sock"}));
}

TEST(OutputTarget, AFileReplacedDuringTheRunByAFifoIsLeftAlone) {
  TempFolder folder;
  const std::string path = folder.file("out.csv");
  OutputTarget target = OutputTarget::open(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // someone else's, made while the run went on
  target.write("text\n");
  OutputTarget* targets[] = {&target};
  EXPECT_EQ(failureOf([&] { commitOutputs(targets); }),
            "balls-sim: '" + path + "': is no longer a regular file; left as it is");
  EXPECT_EQ(fileKind(path), "fifo");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.csv"});
}

struct ClashCase {
  const char* what;
  std::vector<std::string> paths;  // inside the folder
  std::optional<std::string> clash;
};

TEST(OutputPaths, TheSameFileTwiceOrAFolderIsAWrongCommandLine) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path / "sub");
  writeFile(folder.file("file.csv"), "old\n");
  std::filesystem::create_symlink("file.csv", folder.file("link.csv"));
  std::filesystem::create_symlink("new.png", folder.file("link-to-new.png"));
  std::filesystem::create_symlink("sub", folder.file("link-to-sub"));
  const ClashCase cases[] = {
      {"two files", {"a.csv", "b.png"}, std::nullopt},
      {"one output", {"a.csv"}, std::nullopt},
      {"the same name", {"a.csv", "a.csv"}, "'a.csv' and 'a.csv' are the same file"},
      {"the same new file spelt two ways", {"a.csv", "sub/../a.csv"}, "'a.csv' and 'sub/../a.csv' are the same file"},
      {"a file and a link to it", {"file.csv", "link.csv"}, "'file.csv' and 'link.csv' are the same file"},
      {"a new file and a link to it",
       {"link-to-new.png", "./new.png"},
       "'link-to-new.png' and './new.png' are the same file"},
      {"a folder", {"a.csv", "sub"}, "'sub' is a folder, not a file"},
      {"a link to a folder", {"link-to-sub"}, "'link-to-sub' is a folder, not a file"},
      {"a file in a folder that is not there", {"missing/a.csv", "missing/a.csv"}, std::nullopt},
  };
  const auto current = std::filesystem::current_path();
  std::filesystem::current_path(folder.path);
  for (const ClashCase& c : cases) {
    EXPECT_EQ(findOutputPathClash(c.paths), c.clash) << c.what;
  }
  std::filesystem::current_path(current);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"file.csv", "link-to-new.png", "link-to-sub", "link.csv", "sub"}));
}

}  // namespace
