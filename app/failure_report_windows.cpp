#include <windows.h>

#include <climits>

#include "app/failure_report.hpp"

void reportFailureLine(const std::string& line) {
  const HANDLE standardError = ::GetStdHandle(STD_ERROR_HANDLE);
  if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE &&
      ::GetFileType(standardError) != FILE_TYPE_UNKNOWN) {
    DWORD written = 0;
    ::WriteFile(standardError, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  // A program started from the desktop, without standard streams: a box the user can read.
  std::string shown = line;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  const int size = static_cast<int>(std::min<std::size_t>(shown.size(), INT_MAX));
  std::wstring text(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, shown.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, shown.data(), size, text.data(), static_cast<int>(text.size()));
  ::MessageBoxW(nullptr, text.c_str(), L"balls", MB_OK | MB_ICONERROR);
}
