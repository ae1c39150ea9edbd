#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "tools/balls_sim/system/program_start.hpp"
#include "tools/balls_sim/system/windows_text.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

std::vector<std::string> commandArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int at = 1; at < count; ++at) arguments.push_back(narrowed(wide[at]));
  ::LocalFree(wide);
  return arguments;
}

void useBinaryStandardStreams() {
  for (FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
}
