#pragma once

#include <cstddef>
#include <string>

// The whole of a script file, at most `longestBytes` of it (a longer one is a usage error, status
// 2). A FIFO's or pipe's writer is waited for, and an interruption ends the wait (status 130).
// system/script_file_posix.cpp and system/script_file_windows.cpp.
std::string readScriptFile(const std::string& path, std::size_t longestBytes);
