#include <cstdio>

#include "app/failure_report.hpp"

void reportFailureLine(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
