#pragma once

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
