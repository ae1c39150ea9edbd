#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/failing_starts.hpp"
#include "tests/support/world_run.hpp"

// A worker thread that cannot be started ends the run with the engine's error, not with an abort,
// and leaves no thread behind. Each case runs in a forked child, so that an abort or a stray
// thread cannot hide behind the test process, and the child's thread count is its own.

namespace {

// What the child reports through its exit status.
enum ChildStatus : int {
  runFailedCleanly = 0,
  runDidNotFail = 10,
  wrongMessage = 11,
  threadLeftBehind = 12,
  couldNotLimit = 13,
  uncaughtException = 14,
};

std::size_t threadsOfThisProcess() {
  std::size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// A thread that has been joined can still be listed for a moment while the kernel finishes its
// exit; one that was never joined stays. So the count is given a second to come down.
bool threadCountSettlesAt(std::size_t expected) {
  for (int look = 0; look < 100; ++look) {
    if (threadsOfThisProcess() == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs configuration B for a few frames, in a world made with `settings`; `arrange` makes a
// thread start fail once the engine has been constructed (its draw target allocated) and before
// it starts.
template <class Arrange>
int runExpectingFailure(const WorldSettings& settings, Arrange arrange, const char* expectedMessage,
                        const char* foreignMessage = nullptr) {
  BallPhysics app(configurationB, settings);
  if (constructEngine(app, configurationB) != olc::OK) {
    return runDidNotFail;
  }
  olc::HeadlessPlatform platform(std::vector<olc::FrameSample>(3, testing_support::idleFrame()));
  if (!arrange()) return couldNotLimit;
  const std::size_t threadsBefore = threadsOfThisProcess();
  if (app.Start(platform) != olc::FAIL) return runDidNotFail;
  std::fprintf(stderr, "the run failed as it should: %s\n", app.LastError().c_str());
  if (app.LastError().find(expectedMessage) == std::string::npos) return wrongMessage;
  if (foreignMessage != nullptr && app.LastError().find(foreignMessage) != std::string::npos) return wrongMessage;
  if (!threadCountSettlesAt(threadsBefore)) return threadLeftBehind;
  return runFailedCleanly;
}

// Forks, runs `child` there and gives its exit status, or -signal when it was killed by one. The
// child never returns into the test framework, whatever it throws.
template <class Child>
int statusOfChild(Child child) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      _exit(child());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "the child threw: %s\n", error.what());
      _exit(uncaughtException);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Thread starts in one sub-step: the integration and contact workers, then four response workers.
constexpr std::int64_t startsPerSubStep = 6;

class InjectedStartFailure : public testing::TestWithParam<std::int64_t> {};

TEST_P(InjectedStartFailure, EndsTheRunWithAMessageAndNoThreadLeft) {
  const std::int64_t successfulStarts = GetParam();
  const int status = statusOfChild([successfulStarts] {
    const auto settle = [] {
      // A sanitizer's runtime may start a helper thread of its own along with the first thread of
      // the process; one started and joined here keeps that out of the count after the run.
      std::thread([] {}).join();
      return true;
    };
    return runExpectingFailure(testing_support::startFailingAfter(successfulStarts), settle,
                               "cannot start a worker thread");
  });
  EXPECT_EQ(status, runFailedCleanly);
}

// The failure falls on each of the six starts of the first sub-step, and on starts of later sub-steps
// and frames, when the workers started before it in the same sub-step are running.
INSTANTIATE_TEST_SUITE_P(EveryWorker, InjectedStartFailure,
                         testing::Values(0, 1, 2, 3, 4, 5, startsPerSubStep * 7 + 1, startsPerSubStep * 7 + 4,
                                         startsPerSubStep* configurationB.subStepCount + 2,
                                         startsPerSubStep* configurationB.subStepCount * 2 + 5));

bool builtWithSanitizer() {
#if defined(BALLS_SANITIZED)
  return true;
#else
  return false;
#endif
}

std::size_t virtualMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// A real failure of the system, not an injected one: the address space is capped just above what
// the process already uses, so the stacks of new threads cannot all be mapped. Root ignores a
// limit on the number of processes, but not this one.
struct AddressSpaceCap {
  const char* name;
  std::size_t headroom;    // bytes above the address space already in use
  const char* message;     // what the engine's error must say
  const char* notMessage;  // and what it must not: where the failure must not fall
};

class RealStartFailure : public testing::TestWithParam<AddressSpaceCap> {};

TEST_P(RealStartFailure, EndsTheRunWithAMessageAndNoThreadLeft) {
  if (builtWithSanitizer()) GTEST_SKIP() << "the sanitizers reserve far more address space than any cap leaves";
  const AddressSpaceCap cap = GetParam();
  const int status = statusOfChild([cap] {
    const auto limit = [&cap] {
      const std::size_t used = virtualMemoryBytes();
      const rlimit capped{used + cap.headroom, used + cap.headroom};
      return used != 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    };
    return runExpectingFailure({}, limit, cap.message, cap.notMessage);
  });
  EXPECT_EQ(status, runFailedCleanly);
}

// A thread's stack takes 8 MiB of address space by default.
INSTANTIATE_TEST_SUITE_P(
    Caps, RealStartFailure,
    testing::Values(AddressSpaceCap{"NoRoomForTheEngineThread", 2u << 20, "cannot start the engine thread", nullptr},
                    AddressSpaceCap{"RoomForTheEngineThreadAndOneWorker", 20u << 20, "cannot start a worker thread",
                                    "engine thread"}),
    [](const testing::TestParamInfo<AddressSpaceCap>& test) { return std::string(test.param.name); });

}  // namespace
