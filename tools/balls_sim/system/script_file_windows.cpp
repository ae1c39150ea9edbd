#include <array>
#include <cerrno>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/system/script_file.hpp"
#include "tools/balls_sim/system/windows_text.hpp"

std::string readScriptFile(const std::string& path, std::size_t longestBytes) {
  const std::wstring wide = widened(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw systemError(path, EISDIR);
  }
  OwnedHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw windowsError(path, ::GetLastError());
  std::string text;
  std::array<char, 1 << 16> buffer{};
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE) break;  // a pipe's writer closed its end: the end of the script
      // Ctrl+C cancels a read from a pipe whose writer writes nothing.
      if (error == ERROR_OPERATION_ABORTED || interruptRequested()) throw interruptedError(0);
      throw windowsError(path, error);
    }
    if (got == 0) break;
    if (text.size() + got > longestBytes) {
      throw SimError(ExitStatus::usageError, "balls-sim: " + quotedPath(path) + ": the script is longer than " +
                                                 std::to_string(longestBytes >> 20) + " MiB, the most balls-sim reads");
    }
    text.append(buffer.data(), got);
  }
  return text;
}
