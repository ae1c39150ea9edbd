// balls-sim as a run in a hostile setting would find it: another user's files, signals of every
// kind, a file-size limit, little memory, inputs of any size and content. Each case runs the built
// executable as a child, in a folder of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/tool/file_kind_fixtures.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"

namespace {

constexpr uid_t nobodyUser = 65534;
constexpr gid_t nobodyGroup = 65534;

struct FileState {
  uid_t owner = 0;
  mode_t mode = 0;
};

FileState stateOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_mode & 07777};
}

bool anyTemporary(const TempFolder& folder) {
  const std::vector<std::string> names = folder.entries();
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.find(".tmp-") != std::string::npos; });
}

// Waits (a generous bound, so that a tool that never gets there fails instead of hanging) until
// `ready` holds.
template <class Condition>
bool waitFor(Condition ready) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What the kernel says the process waits in, from /proc.
std::string waitChannelOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  std::getline(in, channel);
  return channel;
}

// As an unprivileged user in a folder anyone may write (no sticky bit): balls-sim replaces only
// what that user could have written into, keeps the permissions of what it replaces, and gives
// a new file 0666 less the umask.
TEST(BallsSimSafety, AnotherUsersFileOrAReadOnlyOneIsRefusedAndModesAreKept) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to run balls-sim as the user nobody beside files of another owner";
  }
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.path.c_str(), 0777), 0);  // world-writable, without the sticky bit
  const auto make = [&](const std::string& name, uid_t owner, mode_t mode) {
    writeFile(folder.file(name), "old " + name + "\n");
    ASSERT_EQ(::chown(folder.file(name).c_str(), owner, owner == 0 ? 0 : nobodyGroup), 0);
    ASSERT_EQ(::chmod(folder.file(name).c_str(), mode), 0);
  };
  make("theirs.csv", 0, 0644);
  make("mine-read-only.csv", nobodyUser, 0444);
  make("mine-private.csv", nobodyUser, 0600);
  make("mine-shared.csv", nobodyUser, 0664);
  ChildSetup asNobody{nobodyUser, nobodyGroup, 077, {}, {}, {}};

  struct Refused {
    std::string name;
    FileState before;
  };
  for (const Refused& c : {Refused{"theirs.csv", {0, 0644}}, Refused{"mine-read-only.csv", {nobodyUser, 0444}}}) {
    const ToolRun run =
        finishTool(startToolWith({"--config", "B", "--frames", "0", "--dump", c.name}, folder.path.string(), asNobody));
    EXPECT_EQ(run.exitStatus, 1) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "balls-sim: '" + c.name + "': Permission denied\n");
    EXPECT_EQ(readFile(folder.file(c.name)), "old " + c.name + "\n");
    const FileState after = stateOf(folder.file(c.name));
    EXPECT_EQ(after.owner, c.before.owner) << c.name;
    EXPECT_EQ(after.mode, c.before.mode) << c.name;
  }

  struct Written {
    std::string name;
    mode_t umask;
    mode_t mode;
  };
  const Written written[] = {
      {"mine-private.csv", 022, 0600}, {"mine-shared.csv", 077, 0664}, {"new-077.csv", 077, 0600},
      {"new-022.csv", 022, 0644},      {"new-000.csv", 0, 0666},
  };
  for (const Written& c : written) {
    asNobody.umask = c.umask;
    const ToolRun run =
        finishTool(startToolWith({"--config", "B", "--frames", "0", "--dump", c.name}, folder.path.string(), asNobody));
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.err;
    EXPECT_EQ(readFile(folder.file(c.name)).substr(0, 3), "id,") << c.name;
    const FileState after = stateOf(folder.file(c.name));
    EXPECT_EQ(after.owner, nobodyUser) << c.name;
    EXPECT_EQ(after.mode, c.mode) << c.name << std::oct << " got " << after.mode;
  }
  EXPECT_FALSE(anyTemporary(folder));
}

// Every signal that would end the run stops it with status 130 and removes its temporaries; the
// file it would have replaced is left as it was.
TEST(BallsSimSafety, EverySignalThatEndsARunLeavesNoTemporary) {
  for (const int signalNumber : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempFolder folder;
    writeFile(folder.file("d.csv"), "old\n");
    const ToolProcess process = startToolWith(
        {"--config", "B", "--frames", "1000000", "--dump", "d.csv", "--picture", "p.png"}, folder.path.string(), {});
    ASSERT_TRUE(waitFor([&] { return folder.entries().size() == 3; })) << "the run never got under way";
    ASSERT_EQ(::kill(process.pid, signalNumber), 0);
    const ToolEnd end = finishToolWithSignal(process);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.run.exitStatus, 130) << end.run.err;
    EXPECT_NE(end.run.err.find("interrupted after "), std::string::npos) << end.run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
    EXPECT_EQ(readFile(folder.file("d.csv")), "old\n");
  }
}

// A fault cannot let the run go on: the signal still ends the process, but its temporaries go
// first. (SIGABRT: the sanitizers keep their own handlers for the memory faults.)
TEST(BallsSimSafety, AFaultEndsTheProcessButRemovesItsTemporariesFirst) {
  TempFolder folder;
  const ToolProcess process = startToolWith(
      {"--config", "B", "--frames", "1000000", "--dump", "d.csv", "--picture", "p.png"}, folder.path.string(), {});
  ASSERT_TRUE(waitFor([&] { return folder.entries().size() == 2; })) << "the run never got under way";
  ASSERT_EQ(::kill(process.pid, SIGABRT), 0);
  const ToolEnd end = finishToolWithSignal(process);
  EXPECT_EQ(end.signal, SIGABRT) << end.run.err;
  EXPECT_TRUE(folder.entries().empty()) << folder.entries().front();
}

// SIGINT or SIGTERM while balls-sim waits for a FIFO's reader: the interruption it is, not a
// failed open.
TEST(BallsSimSafety, AnInterruptWhileWaitingForAFifosReaderIsStatus130) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    const ToolProcess process =
        startToolWith({"--config", "B", "--frames", "1", "--dump", "pipe"}, folder.path.string(), {});
    ASSERT_TRUE(waitFor([&] { return waitChannelOf(process.pid) == "wait_for_partner"; }))
        << "never waited for the reader: " << waitChannelOf(process.pid);
    ASSERT_EQ(::kill(process.pid, signalNumber), 0);
    const ToolEnd end = finishToolWithSignal(process);
    EXPECT_EQ(end.run.exitStatus, 130) << end.run.err;
    EXPECT_EQ(end.run.err, "balls-sim: interrupted after 0 frames; nothing written\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
  }
}

// A reader that opened the FIFO and reads nothing: balls-sim fills the pipe and waits for room.
// One signal ends that wait with status 130, however much of the dump already went through (a
// write that put part of it through returns that part's count, not EINTR).
TEST(BallsSimSafety, AnInterruptWhileAFifosReaderReadsNothingIsStatus130) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened at once without a writer, then held open unread (as `exec 7<pipe` would).
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    // C's dump is some 160 kB, more than a pipe holds.
    const ToolProcess process =
        startToolWith({"--config", "C", "--frames", "1", "--dump", "pipe"}, folder.path.string(), {});
    ASSERT_TRUE(waitFor([&] {
      int waiting = 0;
      return ::ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= capacity;
    })) << "the pipe never filled";
    ASSERT_EQ(::kill(process.pid, signalNumber), 0);
    const std::optional<ToolEnd> end = finishToolWithin(process, std::chrono::seconds(30));
    ::close(reader);
    ASSERT_TRUE(end) << "still running long after the signal";
    EXPECT_EQ(end->signal, 0);
    EXPECT_EQ(end->run.exitStatus, 130) << end->run.err;
    EXPECT_EQ(end->run.err, "balls-sim: interrupted while writing 'pipe'\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
  }
}

// A file-size limit reached while writing is a failed write with its reason, not a silent death
// by SIGXFSZ, and the partial temporary goes.
TEST(BallsSimSafety, AFileSizeLimitIsAWriteErrorAndLeavesNoTemporary) {
  TempFolder folder;
  writeFile(folder.file("d.csv"), "old\n");
  ChildSetup limited;
  limited.fileSizeLimit = 4096;  // C's dump is some 160 kB
  const ToolEnd end = finishToolWithSignal(
      startToolWith({"--config", "C", "--frames", "0", "--dump", "d.csv"}, folder.path.string(), limited));
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.run.exitStatus, 1);
  EXPECT_EQ(end.run.err, "balls-sim: 'd.csv': File too large\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
  EXPECT_EQ(readFile(folder.file("d.csv")), "old\n");
}

// A name the folder takes is written, however little room its temporary's name has.
TEST(BallsSimSafety, TheLongestNamesAFolderTakesAreWritten) {
  TempFolder folder;
  for (const std::size_t length : {240u, 250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".csv";
    const ToolRun run = runTool({"--config", "B", "--frames", "0", "--dump", name}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << length << ": " << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
    std::filesystem::remove(folder.file(name));
  }
}

// Elapsed times beyond the bound would carry the balls to infinity and NaN: refused before the
// run, from the command line and from a script alike, and nothing is written.
TEST(BallsSimSafety, AnElapsedTimeAboveTheBoundIsRefused) {
  TempFolder folder;
  writeFile(folder.file("s.txt"), "0 move 1 1\n2 elapsed 3.4028235e38\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string messageStart;
  };
  const Case cases[] = {
      {{"--elapsed", "3.4028235e38"}, "balls-sim: --elapsed '3.4028235e38' is longer than the longest elapsed time"},
      {{"--elapsed", "5.5"}, "balls-sim: --elapsed '5.5' is longer than the longest elapsed time, 5 seconds"},
      {{"--script", "s.txt"}, "'s.txt':2: '3.4028235e38' is longer than the longest elapsed time, 5 seconds\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--config", "C", "--frames", "3", "--dump", "d.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = runTool(arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(run.err.substr(0, c.messageStart.size()), c.messageStart);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"s.txt"});
  }
  // The bound itself is a time like any other.
  const ToolRun run =
      runTool({"--config", "B", "--frames", "3", "--elapsed", "5", "--dump", "d.csv"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(folder.file("d.csv")).find("nan"), std::string::npos);
}

// A negative zero is no time, as zero is: from the command line and from a script alike it gives
// the bits of 0 (a -0 elapsed time gave other velocities' signs and another world hash).
TEST(BallsSimSafety, ANegativeZeroElapsedTimeRunsAsZero) {
  TempFolder folder;
  writeFile(folder.file("zero.txt"), "0 elapsed 0\n");
  writeFile(folder.file("minus-zero.txt"), "0 elapsed -0\n");
  const std::vector<std::string> ways[] = {
      {"--elapsed", "0"}, {"--elapsed", "-0"}, {"--script", "zero.txt"}, {"--script", "minus-zero.txt"}};
  std::vector<std::string> dumps;
  for (const std::vector<std::string>& way : ways) {
    std::vector<std::string> arguments{"--config", "A", "--frames", "3", "--dump", "d.csv"};
    arguments.insert(arguments.end(), way.begin(), way.end());
    const ToolRun run = runTool(arguments, folder.path.string());
    ASSERT_EQ(run.exitStatus, 0) << way[1] << ": " << run.err;
    dumps.push_back(readFile(folder.file("d.csv")));
  }
  for (std::size_t at = 1; at < dumps.size(); ++at) EXPECT_EQ(dumps[at], dumps[0]) << ways[at][1];
}

// A script is read up to a bound, from a device or a pipe as from a file; past it, one line and
// status 2. Memory that runs out while reading is status 1 with a message, not an abort.
TEST(BallsSimSafety, AScriptBeyondTheBoundIsRefusedAndMemoryThatRunsOutIsStatusOne) {
  TempFolder folder;
  {
    const ToolRun run = runTool({"--config", "A", "--frames", "0", "--script", "/dev/zero"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(run.err, "balls-sim: '/dev/zero': the script is longer than 64 MiB, the most balls-sim reads\n");
  }
  {
    // Comments without end, through a FIFO: the writer stops when balls-sim stops reading.
    const std::string fifo = folder.file("endless.script");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGPIPE, &ignore, nullptr);
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      const std::string lines = [] {
        std::string text;
        while (text.size() < (1 << 16)) text += "0 move 1 1 # a valid line, again and again\n";
        return text;
      }();
      while (::write(fd, lines.data(), lines.size()) > 0) {
      }
      ::close(fd);
    });
    const ToolRun run = runTool({"--config", "A", "--frames", "0", "--script", "endless.script"}, folder.path.string());
    writer.join();
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(run.err, "balls-sim: 'endless.script': the script is longer than 64 MiB, the most balls-sim reads\n");
  }
#if defined(BALLS_SANITIZED)
  GTEST_SKIP() << "a sanitizer's shadow memory does not start under an address-space limit";
#else
  ChildSetup little;
  little.addressSpaceLimit = 40u << 20;
  const ToolEnd end = finishToolWithSignal(
      startToolWith({"--config", "A", "--frames", "0", "--script", "/dev/zero"}, folder.path.string(), little));
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.run.exitStatus, 1) << end.run.err;
  EXPECT_EQ(end.run.err, "balls-sim: out of memory\n");
#endif
}

// What a script holds is never printed raw: control bytes and NULs are escaped and a long field
// is cut, so that the message stays one short line.
TEST(BallsSimSafety, AScriptsFieldsAreQuotedWithEscapesAndCut) {
  TempFolder folder;
  struct Case {
    std::string script;
    std::string err;
  };
  const Case cases[] = {
      {std::string("0 move \x1b]0;owned\x07\0 1\n", 21),
       "'s.txt':1: '\\x1b]0;owned\\x07\\0' is not a pixel coordinate (a whole number)\n"},
      {"0 " + std::string(1 << 20, 'v') + "\n",
       "'s.txt':1: unknown event '" + std::string(64, 'v') + "'... (move, press, release or elapsed)\n"},
  };
  for (const Case& c : cases) {
    writeFile(folder.file("s.txt"), c.script);
    const ToolRun run = runTool({"--config", "A", "--frames", "0", "--script", "s.txt"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
