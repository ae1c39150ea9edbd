#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The environment of the test process with some variables replaced (a value) or removed (none).
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program started by a test. It dies with the test process, and the destructor kills and
// reaps it if it is still there, so that no test leaves a program or a display behind.
class ChildProcess {
 public:
  ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
               const EnvironmentChanges& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status once the program has ended normally, -1 after a signal, none if it still
  // runs when the time is up.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  bool running();
  // What the program wrote on stderr so far (all of it once it has ended).
  const std::string& standardError();

 private:
  void drainStandardError();

  pid_t pid = -1;
  int standardErrorPipe = -1;
  std::string standardErrorText;
  std::optional<int> exitStatus;
};

}  // namespace e2e
