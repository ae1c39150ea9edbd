#include "tests/tool/tool_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/tool/temp_folder.hpp"

extern char** environ;

namespace {

// A sanitizer's suppressions file is read by the child as well: a copy beside the program's.
void suppressionsForAnyUser(const TempFolder& folder) {
  for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string options = value;
    const std::string key = "suppressions=";
    const std::size_t at = options.find(key);
    if (at == std::string::npos) continue;
    const std::size_t begin = at + key.size();
    const std::size_t end = options.find(':', begin);
    const std::string original = options.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::string copy = folder.file(std::string(variable) + ".supp");
    std::filesystem::copy_file(original, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0644));
    options.replace(begin, original.size(), copy);
    ::setenv(variable, options.c_str(), 1);
  }
}

// balls-sim where any user may run it. A child that gives up root can run only what that user
// can reach, and the checkout, and so the build, may lie in a folder only root may enter (a home
// folder, or a temporary one made 0700): such a child runs a copy in a folder of its own, made
// once for the whole test run.
const std::string& programForAnyUser() {
  static const TempFolder folder;
  static const std::string copy = [] {
    std::filesystem::permissions(folder.path, std::filesystem::perms(0755));
    suppressionsForAnyUser(folder);
    const std::string path = folder.file("balls-sim");
    std::filesystem::copy_file(BALLS_SIM_PATH, path);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
  }();
  return copy;
}

// What a start of balls-sim needs, made before the child exists.
struct Invocation {
  Invocation(const std::vector<std::string>& arguments, const std::string& folder,
             const std::string& toolPath = BALLS_SIM_PATH)
      : program(toolPath), outPath(folder + ".stdout"), errPath(folder + ".stderr"), words{program} {
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }

  std::string program;
  // Beside the folder, not in it: tests look at what the tool leaves in its folder.
  std::string outPath;
  std::string errPath;
  std::vector<std::string> words;
  std::vector<char*> argv;
};

}  // namespace

ToolProcess startTool(const std::vector<std::string>& arguments, const std::string& folder) {
  Invocation invocation(arguments, folder);
  const std::string& program = invocation.program;
  const std::string& outPath = invocation.outPath;
  const std::string& errPath = invocation.errPath;
  std::vector<char*>& argv = invocation.argv;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
  return {child, outPath, errPath};
}

ToolRun finishTool(const ToolProcess& process) { return finishToolWithSignal(process).run; }

namespace {

// What an ended child gave, its output files read and removed.
ToolEnd collect(const ToolProcess& process, int status) {
  ToolEnd end;
  end.run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end.run.out = readFile(process.outPath);
  end.run.err = readFile(process.errPath);
  ::unlink(process.outPath.c_str());
  ::unlink(process.errPath.c_str());
  return end;
}

}  // namespace

ToolEnd finishToolWithSignal(const ToolProcess& process) {
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0) {
  }
  return collect(process, status);
}

std::optional<ToolEnd> finishToolWithin(const ToolProcess& process, std::chrono::seconds bound) {
  const auto giveUp = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (true) {
    const pid_t ended = ::waitpid(process.pid, &status, WNOHANG);
    if (ended == process.pid) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("cannot wait for balls-sim");
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(process.pid, SIGKILL);
      finishToolWithSignal(process);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return collect(process, status);
}

ToolProcess startToolWith(const std::vector<std::string>& arguments, const std::string& folder,
                          const ChildSetup& setup) {
  Invocation invocation(arguments, folder, setup.user ? programForAnyUser() : std::string(BALLS_SIM_PATH));
  const std::string& program = invocation.program;
  const std::string& outPath = invocation.outPath;
  const std::string& errPath = invocation.errPath;
  std::vector<char*>& argv = invocation.argv;
  std::vector<std::string> extraEnvironment = setup.environment;
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  for (std::string& entry : extraEnvironment) environment.push_back(entry.data());
  environment.push_back(nullptr);

  // The test process has threads: between fork and exec the child makes only async-signal-safe
  // calls, on what was prepared here.
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(120);
    if (::chdir(folder.c_str()) != 0) ::_exit(121);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (setup.fileSizeLimit) {
      const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
    }
    if (setup.addressSpaceLimit) {
      const rlimit limit{*setup.addressSpaceLimit, *setup.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(123);
    }
    if (setup.umask) ::umask(*setup.umask);
    if (setup.group && (::setgroups(0, nullptr) != 0 || ::setgid(*setup.group) != 0)) ::_exit(124);
    if (setup.user && ::setuid(*setup.user) != 0) ::_exit(125);
    ::execve(program.c_str(), argv.data(), environment.data());
    ::_exit(127);
  }
  return {child, outPath, errPath};
}

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder) {
  return finishTool(startTool(arguments, folder));
}
