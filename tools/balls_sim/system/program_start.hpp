#pragma once

#include <string>
#include <vector>

// How balls-sim meets its process: the command line's arguments after the program's name, in
// UTF-8, and the standard streams made ready to carry the outputs and the summary byte for byte.
// On POSIX the arguments are argv as it is; on Windows they are read from the wide command line
// (GetCommandLineW), since argv is in the code page, which cannot spell most file names, and the
// standard streams are put in binary mode, since text mode would write every line break as two
// bytes into a dump sent to standard output. system/program_start_posix.cpp and
// system/program_start_windows.cpp.
std::vector<std::string> commandArguments(int argc, char** argv);
void useBinaryStandardStreams();
