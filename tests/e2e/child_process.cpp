#include "tests/e2e/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// How often a wait looks at the child again.
constexpr std::chrono::milliseconds pollInterval{20};

std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    // Splits at the first equals sign, as a value may hold more of them: A=b=c gives A the value
    // b=c.
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into the strings, so `texts` must outlive them unchanged; execve needs the
// closing null.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                           const EnvironmentChanges& environment) {
  // A program of another system is started by its launcher (the Windows build's under wine), as
  // an emulator starts a cross build's programs.
  constexpr std::string_view launcher = BALLS_E2E_LAUNCHER;
  std::vector<std::string> argumentTexts;
  if (!launcher.empty()) argumentTexts.emplace_back(launcher);
  argumentTexts.push_back(path);
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  const std::string executable = argumentTexts.front();
  std::vector<std::string> environmentTexts = changedEnvironment(environment);
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<char*> argv = pointersTo(argumentTexts);
  std::vector<char*> envp = pointersTo(environmentTexts);
  const pid_t parent = getpid();

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(pipeEnds[1], STDERR_FILENO);
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  standardErrorPipe = pipeEnds[0];
  fcntl(standardErrorPipe, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (!exitStatus && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (standardErrorPipe >= 0) close(standardErrorPipe);
}

void ChildProcess::drainStandardError() {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(standardErrorPipe, buffer, sizeof buffer);
    if (count > 0) {
      standardErrorText.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitStatus) {
    drainStandardError();
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) {
      exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      // Picks up what the child wrote between the drain above and its end.
      drainStandardError();
      break;
    }
    // Checked after the look at the child, so a zero timeout still polls once, which running()
    // relies on.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pollInterval);
  }
  return exitStatus;
}

bool ChildProcess::running() { return !waitForExit(std::chrono::milliseconds(0)); }

const std::string& ChildProcess::standardError() {
  drainStandardError();
  return standardErrorText;
}

}  // namespace e2e
