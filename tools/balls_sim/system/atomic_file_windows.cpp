// The Windows form of AtomicFile (tools/balls_sim/atomic_file.hpp): the temporary is made with
// CreateFileW beside the target, given to the C runtime as a descriptor, flushed with
// FlushFileBuffers and moved onto the target with MoveFileExW. A target that did not exist when
// the run began is not replaced if one appeared meanwhile (MoveFileExW without
// MOVEFILE_REPLACE_EXISTING refuses), as the POSIX form refuses it.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "tools/balls_sim/atomic_file.hpp"
#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/system/windows_text.hpp"

namespace {

// NTFS and FAT take names of 255 UTF-16 units; counting bytes of UTF-8 errs on the short side.
constexpr std::size_t nameMax = 255;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Makes the temporary from a pattern ending in XXXXXX; its descriptor, or -1 with the error.
int makeTemporary(std::string& pattern, DWORD& error) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  const std::size_t start = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t at = start; at < pattern.size(); ++at) pattern[at] = letters[pick(random)];
    OwnedHandle handle(::CreateFileW(widened(pattern).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.valid()) {
      const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle.get()), _O_WRONLY | _O_BINARY);
      if (fd < 0) {
        error = ERROR_TOO_MANY_OPEN_FILES;
        ::DeleteFileW(widened(pattern).c_str());
        return -1;
      }
      handle.release();  // the descriptor owns it now
      return fd;
    }
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return -1;
  }
  return -1;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : target(std::move(path)) {
  if (target.empty()) throw fileError(std::string("(empty file name): ") + std::strerror(ENOENT));
  // What stands there already decides what the new file may be: a folder cannot be moved onto,
  // and a file the caller may not write (read-only, or denied by its access rights) is not
  // replaced. Opening it for writing, without truncating it, asks the system the same question a
  // redirection would.
  const std::wstring wideTarget = widened(target);
  const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw systemError(target, EISDIR);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) throw systemError(target, EACCES);
    OwnedHandle probe(::CreateFileW(wideTarget.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) throw windowsError(target, ::GetLastError());
    replacedMode = 0;  // something is replaced; Windows keeps no modes to carry over
  } else {
    const DWORD error = ::GetLastError();
    // A missing folder is reported when the temporary cannot be made in it.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) throw windowsError(target, error);
  }
  std::string pattern = temporaryPattern(target, nameMax, "/\\");
  DWORD error = 0;
  const int descriptor = makeTemporary(pattern, error);
  if (descriptor < 0) throw windowsError(target, error);
  temporary = std::move(pattern);
  fd = descriptor;
  registerTemporary(temporary.c_str());
}

void AtomicFile::discard() {
  if (fd >= 0) ::_close(std::exchange(fd, -1));
  if (!temporary.empty()) {
    ::DeleteFileW(widened(temporary).c_str());
    unregisterTemporary(temporary.c_str());
  }
  temporary.clear();
}

void AtomicFile::write(std::string_view bytes) {
  if (fd < 0 || finished) throw systemError(target, EBADF);
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handleOf(fd), bytes.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      discard();
      throw windowsError(target, error);  // a full disk, among others
    }
    bytes.remove_prefix(written);
  }
}

void AtomicFile::finish() {
  if (finished) return;
  if (fd < 0) throw systemError(target, EBADF);
  if (!::FlushFileBuffers(handleOf(fd))) {
    const DWORD error = ::GetLastError();
    discard();
    throw windowsError(target, error);
  }
  if (::_close(std::exchange(fd, -1)) != 0) fail(errno);
  finished = true;
}

void AtomicFile::publish() {
  finish();
  if (temporary.empty()) throw systemError(target, EBADF);
  const std::wstring wideTarget = widened(target);
  // Whatever took the target's place during the run (a folder) is not this file's to replace.
  const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    discard();
    throw fileError(quotedPath(target) + ": is no longer a regular file; left as it is");
  }
  // A target that was not there at the start is made, never replaced: a file that appeared during
  // the run was never checked.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacedMode ? MOVEFILE_REPLACE_EXISTING : 0u);
  if (!::MoveFileExW(widened(temporary).c_str(), wideTarget.c_str(), flags)) {
    const DWORD error = ::GetLastError();
    discard();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      throw fileError(quotedPath(target) + ": appeared during the run; left as it is");
    }
    throw windowsError(target, error);
  }
  unregisterTemporary(temporary.c_str());
  temporary.clear();
}
