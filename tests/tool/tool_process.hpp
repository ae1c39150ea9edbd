#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What one run of the balls-sim executable gave.
struct ToolRun {
  int exitStatus = -1;  // -1 if it did not exit normally
  std::string out;
  std::string err;
};

// A balls-sim started and not yet waited for; its output goes to files in its folder.
struct ToolProcess {
  int pid = -1;
  std::string outPath;
  std::string errPath;
};

// Starts the built balls-sim with these arguments (no shell in between), in `folder`.
ToolProcess startTool(const std::vector<std::string>& arguments, const std::string& folder);
// Waits for it to end and collects what it wrote.
ToolRun finishTool(const ToolProcess& process);

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder);

// How the child is set up before balls-sim starts in it: a user and group to run as (only where
// the test runs as root, which can give them up), a umask, and limits. A core file is never made.
struct ChildSetup {
  std::optional<uid_t> user;
  std::optional<gid_t> group;
  std::optional<mode_t> umask;
  std::optional<rlim_t> fileSizeLimit;      // bytes (RLIMIT_FSIZE)
  std::optional<rlim_t> addressSpaceLimit;  // bytes (RLIMIT_AS)
  std::vector<std::string> environment;     // "NAME=value" added to the test's own
};

// What one run gave, with the signal that ended it (0 when it exited).
struct ToolEnd {
  ToolRun run;
  int signal = 0;
};

ToolProcess startToolWith(const std::vector<std::string>& arguments, const std::string& folder,
                          const ChildSetup& setup);
ToolEnd finishToolWithSignal(const ToolProcess& process);
// The same, for a run that should end soon: nothing (and the child killed) if it has not ended
// within `bound`, so that a tool that hangs fails the test instead of holding it.
std::optional<ToolEnd> finishToolWithin(const ToolProcess& process, std::chrono::seconds bound);
