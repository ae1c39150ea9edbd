// The Windows form of OutputTarget (tools/balls_sim/output_target.hpp). What stands at the path
// decides, as on POSIX:
// - nothing, or a file: an AtomicFile, put in place once everything is written;
// - a device (NUL, CON) or a pipe (\\.\pipe\NAME): opened as a redirection opens it and written
//   straight into, never replaced;
// - the file behind standard output or standard error (redirected there by the shell): written
//   through that handle, at its offset;
// - a folder: refused.
// Windows has no FIFOs, sockets or symbolic links a program makes in passing; a link that is
// there (a reparse point) is followed by the system itself when the file is opened.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <utility>
#include <vector>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/output_target.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/system/windows_text.hpp"

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Which file a path leads to, comparable between paths: the volume's serial number and the
// file's number on it when it exists (Windows' stat gives no inode), its folder's and its name,
// in capitals, when it is still to be made; a device by its full name (\\.\NUL).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::array<std::uint8_t, 16> file{};
  std::wstring name;  // empty for a file that exists
  bool operator==(const FileIdentity&) const = default;
};

// The 128-bit file number of Windows 8 and later (ReFS needs all of it), or the 64-bit index of
// older systems.
std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  FileIdentity identity;
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof(id))) {
    identity.volume = id.VolumeSerialNumber;
    std::memcpy(identity.file.data(), id.FileId.Identifier, identity.file.size());
    return identity;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  identity.volume = info.dwVolumeSerialNumber;
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  std::memcpy(identity.file.data(), &index, sizeof(index));
  return identity;
}

// The identity of what exists at a path (a file or a folder), without opening it for reading.
std::optional<FileIdentity> identityOfExisting(const std::wstring& path) {
  OwnedHandle handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return std::nullopt;
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return std::nullopt;
  return identityOfHandle(handle.get());
}

// The absolute form of a path as Windows reads it: both slashes as one, "." and ".." taken
// away, and the trailing dots and spaces of the last name dropped (as the file system drops them).
std::wstring fullPath(const std::wstring& path) {
  const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(written);
  return full;
}

std::wstring inCapitals(std::wstring name) {
  if (!name.empty()) ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

bool isDeviceName(const std::wstring& full) { return full.rfind(L"\\\\.\\", 0) == 0; }

std::optional<FileIdentity> identityOf(const std::string& path) {
  const std::wstring full = fullPath(widened(path));
  if (isDeviceName(full)) return FileIdentity{0, {}, inCapitals(full)};
  if (std::optional<FileIdentity> existing = identityOfExisting(full)) return existing;
  const DWORD error = ::GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) return std::nullopt;
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  std::wstring name = full.substr(slash + 1);
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  std::optional<FileIdentity> folder = identityOfExisting(full.substr(0, slash + 1));
  if (!folder) return std::nullopt;
  folder->name = inCapitals(name);
  return folder;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widened(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Standard output or standard error when `identity` is the file behind it. Wine gives the handles
// it makes from a Unix program's descriptors no volume (serial 0): there the file's number alone
// is compared.
std::optional<DWORD> standardStreamOf(const FileIdentity& identity) {
  for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE standard = ::GetStdHandle(stream);
    if (standard == nullptr || standard == INVALID_HANDLE_VALUE || ::GetFileType(standard) != FILE_TYPE_DISK) continue;
    const std::optional<FileIdentity> behind = identityOfHandle(standard);
    if (behind && behind->file == identity.file && (behind->volume == identity.volume || behind->volume == 0)) {
      return stream;
    }
  }
  return std::nullopt;
}

// Whether the console is where standard output goes (so that CON is standard output).
bool standardOutputIsTheConsole() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int descriptorOf(HANDLE handle, const std::string& path) {
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    throw systemError(path, EMFILE);
  }
  return fd;
}

}  // namespace

OutputTarget::Stream::~Stream() {
  if (fd >= 0) ::_close(fd);
}

OutputTarget OutputTarget::open(const std::string& path) {
  if (path.empty()) throw fileError(std::string("(empty file name): ") + std::strerror(ENOENT));
  const std::wstring wide = widened(path);
  // A device or a pipe is not looked at before it is opened: opening a pipe to look at it would
  // take its one connection.
  const bool device = isDeviceName(fullPath(wide));
  if (!device && isFolder(path)) throw systemError(path, EISDIR);

  if (const std::optional<FileIdentity> identity = device ? std::nullopt : identityOfExisting(wide)) {
    if (const std::optional<DWORD> stream = standardStreamOf(*identity)) {
      // A file a shell redirected standard output or error to: written through that handle, at
      // its offset (after what `>>` kept), never replaced.
      HANDLE duplicate = nullptr;
      if (!::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(*stream), ::GetCurrentProcess(), &duplicate, 0,
                             FALSE, DUPLICATE_SAME_ACCESS)) {
        throw windowsError(path, ::GetLastError());
      }
      OutputTarget target(path, Stream(descriptorOf(duplicate, path)));
      target.standardOutput = *stream == STD_OUTPUT_HANDLE;
      return target;
    }
    // A file: replaced whole.
    return OutputTarget(path, AtomicFile(path));
  }

  // A device or a pipe opens without being made; a name where nothing stands does not.
  OwnedHandle handle(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OutputTarget(path, AtomicFile(path));
    throw windowsError(path, error);
  }
  const DWORD type = ::GetFileType(handle.get());
  if (type == FILE_TYPE_DISK) {
    ::CloseHandle(handle.release());
    return OutputTarget(path, AtomicFile(path));  // appeared just now
  }
  const bool console = type == FILE_TYPE_CHAR && [&] {
    DWORD mode = 0;
    return ::GetConsoleMode(handle.get(), &mode) != 0;
  }();
  OutputTarget target(path, Stream(descriptorOf(handle.release(), path)));
  target.standardOutput = console && standardOutputIsTheConsole();
  return target;
}

void OutputTarget::write(std::string_view bytes) {
  if (auto* file = std::get_if<AtomicFile>(&sink)) return file->write(bytes);
  const int fd = std::get<Stream>(sink).descriptor();
  if (fd < 0) throw systemError(shownPath, EBADF);
  while (!bytes.empty()) {
    // A reader that does not read would otherwise hold the run for ever: Ctrl+C cancels the write.
    if (interruptRequested())
      throw SimError(ExitStatus::interrupted, "balls-sim: interrupted while writing " + quotedPath(shownPath));
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handleOf(fd), bytes.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_OPERATION_ABORTED || interruptRequested()) continue;
      throw windowsError(shownPath, error);  // a reader gone (EPIPE)
    }
    bytes.remove_prefix(written);
  }
}

void OutputTarget::finish() {
  if (auto* file = std::get_if<AtomicFile>(&sink)) return file->finish();
  const int fd = std::get<Stream>(sink).release();
  if (fd >= 0 && ::_close(fd) != 0) throw systemError(shownPath, errno);
}

std::optional<std::string> findOutputPathClash(std::span<const std::string> paths) {
  std::vector<std::optional<FileIdentity>> identities;
  for (const std::string& path : paths) {
    if (!isDeviceName(fullPath(widened(path))) && isFolder(path)) return quotedPath(path) + " is a folder, not a file";
    identities.push_back(identityOf(path));
  }
  for (std::size_t a = 0; a < paths.size(); ++a) {
    for (std::size_t b = a + 1; b < paths.size(); ++b) {
      if (identities[a] && identities[a] == identities[b]) {
        return quotedPath(paths[a]) + " and " + quotedPath(paths[b]) + " are the same file";
      }
    }
  }
  return std::nullopt;
}
