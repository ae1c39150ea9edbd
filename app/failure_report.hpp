#pragma once

#include <string>

// Shows a window program's one line about a failure (the line ends in a line break): on the
// standard error stream wherever the program has one (a terminal, a file or a pipe it was started
// with; wine hands on its own). A Windows program started from the desktop has none, so there the
// line is shown in a message box instead. failure_report_posix.cpp, failure_report_windows.cpp.
void reportFailureLine(const std::string& line);
