#pragma once

#include <string>
#include <vector>

// What one run of the balls-sim executable gave.
struct ToolRun {
  int exitStatus = -1;  // -1 if it did not exit normally
  std::string out;
  std::string err;
};

// Runs the built balls-sim with these arguments (no shell in between), in `folder`.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder);
