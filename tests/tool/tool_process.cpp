#include "tests/tool/tool_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/tool/temp_folder.hpp"

extern char** environ;

ToolProcess startTool(const std::vector<std::string>& arguments, const std::string& folder) {
  const std::string program = BALLS_SIM_PATH;
  // Beside the folder, not in it: tests look at what the tool leaves in its folder.
  const std::string outPath = folder + ".stdout";
  const std::string errPath = folder + ".stderr";

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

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

ToolRun finishTool(const ToolProcess& process) {
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0) {
  }
  ToolRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(process.outPath);
  run.err = readFile(process.errPath);
  ::unlink(process.outPath.c_str());
  ::unlink(process.errPath.c_str());
  return run;
}

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder) {
  return finishTool(startTool(arguments, folder));
}
