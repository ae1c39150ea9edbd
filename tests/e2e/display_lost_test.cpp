// The display going away at any moment of a program's start, from before its first request to
// the server until its frames are shown: the run ends with the program's one line and status 1
// (or, before the window exists, with "cannot open the window"), never with a signal or with
// Xlib's own message. Making the window and its OpenGL renderer is where this went wrong: GLX
// reads the server's replies without Xlib's error path and crashed on a connection the server had
// closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_under_test.hpp"

namespace e2e {
namespace {

using std::chrono::microseconds;

// Every `step` from 0 to `last`, then `randomCount` moments up to 2 s from a fixed seed: all of
// them worked out before the first program starts, so that no run's own time shifts the next.
std::vector<microseconds> killMoments(microseconds step, microseconds last, int randomCount) {
  std::vector<microseconds> moments;
  for (microseconds at{0}; at <= last; at += step) moments.push_back(at);
  std::mt19937 random(20270103);
  std::uniform_int_distribution<std::int64_t> upToTwoSeconds(0, 2'000'000);
  for (int i = 0; i < randomCount; ++i) moments.emplace_back(upToTwoSeconds(random));
  return moments;
}

void expectAnOrderlyEndWhenTheDisplayDiesAt(const BuiltProgram& program, microseconds moment) {
  SCOPED_TRACE("display killed " + std::to_string(moment.count()) + " us after the start");
  VirtualScreen screen;
  const auto start = std::chrono::steady_clock::now();
  ChildProcess process(program.path, {}, programEnvironment(screen.displayName()));
  std::this_thread::sleep_until(start + moment);
  screen.kill();
  EXPECT_EQ(process.waitForExit(exitTimeout), 1) << "stderr: " << process.standardError();
  const std::string& message = process.standardError();
  const bool lost = message == "balls: the display was lost\n";
  const bool neverOpened = message.starts_with("balls: cannot open the window") &&
                           std::count(message.begin(), message.end(), '\n') == 1 && message.ends_with("\n");
  EXPECT_TRUE(lost || neverOpened) << message;
}

// The sweep's premise: once its server is killed, a display's name reaches no server until the
// screen is gone, not even the one the next test starts at once. A program that had not yet
// connected when the server died would otherwise run on that other test's screen, and be ended
// by it with status 0. Once the screen is gone, the dead server's socket file is too.
TEST(KilledScreen, ItsNameReachesNoServerWhileTheScreenLivesAndLeavesNoFile) {
  std::string name;
  {
    VirtualScreen killed;
    name = killed.displayName();
    killed.kill();
    const VirtualScreen next;
    EXPECT_NE(next.displayName(), name);
    EXPECT_FALSE(aServerAnswers(name)) << name << " was served again";
  }
  struct stat status {};
  EXPECT_NE(lstat(("/tmp/.X11-unix/X" + name.substr(1)).c_str(), &status), 0) << "socket file of " << name << " left";
}

// B: the fewest balls, so that the runs reach their frames soonest.
std::optional<BuiltProgram> programUnderTest() {
  if (std::optional<BuiltProgram> program = builtProgram('B')) return program;
  const std::vector<BuiltProgram> programs = builtPrograms();
  if (programs.empty()) return std::nullopt;
  return programs.front();
}

TEST(DisplayLostDuringTheStart, EndsWithTheLineAtASampleOfMoments) {
  const std::optional<BuiltProgram> program = programUnderTest();
  if (!program) GTEST_SKIP() << "no program is part of this build";
  for (const microseconds moment : killMoments(microseconds{10'000}, microseconds{120'000}, 4)) {
    expectAnOrderlyEndWhenTheDisplayDiesAt(*program, moment);
  }
}

TEST(DisplayLostDuringTheStartSweep, EndsWithTheLineEvery2Point5MillisecondsAndAtRandomMoments) {
  const std::optional<BuiltProgram> program = programUnderTest();
  if (!program) GTEST_SKIP() << "no program is part of this build";
  for (const microseconds moment : killMoments(microseconds{2'500}, microseconds{120'000}, 20)) {
    expectAnOrderlyEndWhenTheDisplayDiesAt(*program, moment);
  }
}

}  // namespace
}  // namespace e2e
