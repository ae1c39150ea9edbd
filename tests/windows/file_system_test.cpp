// balls-sim's file code in its Windows form (tools/balls_sim/system/*_windows.cpp), run under
// wine: the same file named another way, the devices, replacing, files balls-sim must leave alone
// and names beyond the code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/balls_sim/atomic_file.hpp"
#include "tools/balls_sim/output_target.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test's files, removed with everything in it when the test ends.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::random_device random;
    for (;;) {
      path = fs::temp_directory_path() / ("balls-sim-windows-test-" + std::to_string(random()));
      if (fs::create_directory(path)) return;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The UTF-8 name of a file in the folder, as balls-sim is given it.
  std::string file(const std::string& name) const {
    const std::u8string folder = path.u8string();
    return std::string(folder.begin(), folder.end()) + "\\" + name;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

fs::path fromUtf8(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string readFile(const std::string& name) {
  std::ifstream in(fromUtf8(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& text) {
  std::ofstream out(fromUtf8(name), std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> paths(std::initializer_list<std::string> names) { return names; }

TEST(WindowsSameFile, IsFoundThroughCaseSlashesDotsAndSpaces) {
  const TempFolder folder;
  writeFile(folder.file("Out.csv"), "old");
  const std::string base = folder.file("");
  struct Case {
    std::string a;
    std::string b;
  };
  const std::vector<Case> cases = {
      {base + "Out.csv", base + "OUT.CSV"},                             // an existing file, by its index
      {base + "Out.csv", base + ".\\out.csv"},                          // through "."
      {base + "Out.csv", base + "Out.csv. . "},                         // trailing dots and spaces, which Windows drops
      {base + "new.png", base + "NEW.PNG"},                             // a file still to be made, by its name
      {base + "new.png", base + "New.png..."},                          //
      {base + "new.png", fs::path(base).generic_string() + "new.png"},  // the other slash
  };
  for (const Case& c : cases) {
    const std::optional<std::string> clash = findOutputPathClash(paths({c.a, c.b}));
    ASSERT_TRUE(clash.has_value()) << c.a << " and " << c.b;
    EXPECT_NE(clash->find("are the same file"), std::string::npos) << *clash;
  }
  EXPECT_FALSE(findOutputPathClash(paths({base + "Out.csv", base + "Out2.csv"})));
  EXPECT_FALSE(findOutputPathClash(paths({base + "a.png", base + "b.png"})));
}

TEST(WindowsSameFile, AFolderIsNoOutput) {
  const TempFolder folder;
  const std::optional<std::string> clash = findOutputPathClash(paths({folder.file("")}));
  ASSERT_TRUE(clash.has_value());
  EXPECT_NE(clash->find("is a folder"), std::string::npos) << *clash;
}

TEST(WindowsOutput, TheNullDeviceIsWrittenIntoAndNoFileIsMade) {
  const TempFolder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.path);
  for (const std::string name : {"NUL", "nul", "NUL:"}) {
    OutputTarget target = OutputTarget::open(name);
    EXPECT_TRUE(target.isStream()) << name;
    target.write("1,2,3\n");
    target.finish();
    target.publish();
  }
  fs::current_path(before);
  EXPECT_TRUE(folder.entries().empty());
  // Named twice, it is the same output twice, as /dev/null is on Linux.
  EXPECT_TRUE(findOutputPathClash(paths({"NUL", "nul"})));
}

// A pipe's other end is another program (here a thread): the bytes go straight through, nothing
// is made beside it.
TEST(WindowsOutput, APipeIsWrittenIntoAsAStream) {
  const std::wstring name = L"\\\\.\\pipe\\balls-sim-test-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE server =
      ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE) << ::GetLastError();
  std::string received;
  std::thread reader([&] {
    ::ConnectNamedPipe(server, nullptr);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(server, buffer, sizeof(buffer), &got, nullptr) && got > 0) received.append(buffer, got);
  });
  const std::string bytes(100000, 'b');
  try {
    OutputTarget target = OutputTarget::open(std::string(name.begin(), name.end()));
    EXPECT_TRUE(target.isStream());
    target.write(bytes);
    target.finish();
    target.publish();
  } catch (const SimError& error) {
    ADD_FAILURE() << error.what();
    // The reader still waits for a writer: one that comes and goes ends it.
    ::CloseHandle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  }
  reader.join();
  ::CloseHandle(server);
  EXPECT_EQ(received, bytes);
}

TEST(WindowsOutput, AFileIsReplacedWholeWithNoTemporaryLeft) {
  const TempFolder folder;
  const std::string path = folder.file("dump.csv");
  writeFile(path, "old contents, longer than the new ones\n");
  OutputTarget target = OutputTarget::open(path);
  EXPECT_FALSE(target.isStream());
  target.write("new\n");
  target.write("lines\r\n");
  EXPECT_EQ(readFile(path), "old contents, longer than the new ones\n");  // not before it is published
  target.finish();
  target.publish();
  EXPECT_EQ(readFile(path), "new\nlines\r\n");  // byte for byte: no text mode
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dump.csv"});
}

TEST(WindowsOutput, AFailedRunLeavesNeitherFileNorTemporary) {
  const TempFolder folder;
  const std::string path = folder.file("picture.png");
  {
    OutputTarget target = OutputTarget::open(path);
    target.write("half a picture");
    EXPECT_EQ(folder.entries().size(), 1u);  // the temporary
  }
  EXPECT_TRUE(folder.entries().empty());
}

TEST(WindowsOutput, AReadOnlyFileIsNotReplaced) {
  const TempFolder folder;
  const std::string path = folder.file("kept.csv");
  writeFile(path, "kept");
  fs::permissions(fromUtf8(path), fs::perms::owner_write, fs::perm_options::remove);  // FILE_ATTRIBUTE_READONLY
  try {
    (void)OutputTarget::open(path);
    FAIL() << "a read-only file was opened for replacing";
  } catch (const SimError& error) {
    EXPECT_EQ(error.status(), ExitStatus::fileError);
    EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos) << error.what();
  }
  EXPECT_EQ(readFile(path), "kept");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"kept.csv"});
}

TEST(WindowsOutput, AFileThatAppearedDuringTheRunIsLeftAsItIs) {
  const TempFolder folder;
  const std::string path = folder.file("late.csv");
  AtomicFile file(path);
  file.write("the run's bytes");
  writeFile(path, "someone else's");
  EXPECT_THROW(file.publish(), SimError);
  EXPECT_EQ(readFile(path), "someone else's");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"late.csv"});
}

TEST(WindowsOutput, AFolderIsRefused) {
  const TempFolder folder;
  fs::create_directory(fromUtf8(folder.file("sub")));
  EXPECT_THROW((void)OutputTarget::open(folder.file("sub")), SimError);
}

TEST(WindowsOutput, NamesBeyondTheCodePageAreWrittenUnderTheirOwnName) {
  const TempFolder folder;
  const std::string name = "Zuvoz-\xC3\xA4\xE6\xBC\xA2\xF0\x9F\x8E\xB1.csv";  // Zuvoz-ä漢🎱.csv
  OutputTarget target = OutputTarget::open(folder.file(name));
  target.write("x\n");
  target.finish();
  target.publish();
  EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
  EXPECT_EQ(readFile(folder.file(name)), "x\n");
}

TEST(WindowsTemporaryName, StartsAfterEitherSlash) {
  EXPECT_EQ(temporaryPattern("d\\out.csv", 255, "/\\"), "d\\out.csv.tmp-XXXXXX");
  EXPECT_EQ(temporaryPattern("d/e\\" + std::string(255, 'b'), 255, "/\\"),
            "d/e\\" + std::string(244, 'b') + ".tmp-XXXXXX");
}

}  // namespace
