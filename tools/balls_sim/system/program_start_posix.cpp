#include "tools/balls_sim/system/program_start.hpp"

std::vector<std::string> commandArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void useBinaryStandardStreams() {}  // POSIX streams are bytes already
