#pragma once

// What the Windows forms of balls-sim's system code share (Windows only): file names are UTF-8
// inside balls-sim and UTF-16 in Windows' wide calls, which alone reach every name a file can have
// (the narrow calls go through the code page, which cannot spell most of them).
#include <windows.h>

#include <string>
#include <string_view>

#include "tools/balls_sim/sim_error.hpp"

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD.
std::wstring widened(std::string_view text);
std::string narrowed(std::wstring_view text);

// The errno that means what a Windows error code means, so that messages read as on Linux
// ("No such file or directory"); 0 where there is none.
int errnoOf(DWORD error);

// "balls-sim: PATH: reason" for a Windows error code, status 1: the errno's text where there is
// one, Windows' own otherwise.
SimError windowsError(const std::string& path, DWORD error);

// A handle closed when the object goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE value) : handle(value) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (valid()) ::CloseHandle(handle);
  }
  bool valid() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
  HANDLE get() const { return handle; }
  HANDLE release() {
    HANDLE value = handle;
    handle = INVALID_HANDLE_VALUE;
    return value;
  }

 private:
  HANDLE handle = INVALID_HANDLE_VALUE;
};
