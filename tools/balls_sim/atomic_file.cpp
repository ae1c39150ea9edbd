#include "tools/balls_sim/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

constexpr std::string_view temporarySuffix = ".tmp-XXXXXX";

// Makes the temporary from a pattern ending in XXXXXX, as mkstemp does, but with the mode a new
// file gets from open(): 0666 less the umask, applied by the system itself (mkstemp's file is
// always 0600, and the browser build's umask() is not the machine's).
int makeTemporary(std::string& pattern) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  const std::size_t start = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t at = start; at < pattern.size(); ++at) pattern[at] = letters[pick(random)];
    const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// The longest name the target's folder takes.
std::size_t nameMaxOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

}  // namespace

std::string temporaryPattern(const std::string& target, std::size_t nameMax) {
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(nameStart);
  if (nameMax > temporarySuffix.size() && name.size() + temporarySuffix.size() > nameMax) {
    name.resize(nameMax - temporarySuffix.size());
  }
  return target.substr(0, nameStart) + name + std::string(temporarySuffix);
}

AtomicFile::AtomicFile(std::string path) : target(std::move(path)) {
  if (target.empty()) throw fileError(std::string("(empty file name): ") + std::strerror(ENOENT));
  // What stands there already decides what the new file may be: a folder cannot be renamed onto,
  // a file the caller may not write is not replaced, and the file's permissions carry over.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw systemError(target, EISDIR);
    // balls-sim is never set-user-ID: the real user, whom access() asks about, is the caller.
    if (::access(target.c_str(), W_OK) != 0) throw systemError(target, errno);
    replacedMode = existing.st_mode & 0777;
  } else if (errno != ENOENT) {
    throw systemError(target, errno);  // a name longer than the folder takes, among others
  }
  std::string pattern = temporaryPattern(target, nameMaxOf(target));
  const int descriptor = makeTemporary(pattern);
  if (descriptor < 0) throw systemError(target, errno);
  temporary = std::move(pattern);
  fd = descriptor;
  registerTemporary(temporary.c_str());
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target(std::move(other.target)),
      fd(std::exchange(other.fd, -1)),
      replacedMode(other.replacedMode),
      finished(other.finished) {
  // The name's characters may move with the string: the registration follows them.
  unregisterTemporary(other.temporary.c_str());
  temporary = std::move(other.temporary);
  other.temporary.clear();
  if (!temporary.empty()) registerTemporary(temporary.c_str());
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (fd >= 0) ::close(std::exchange(fd, -1));
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
    unregisterTemporary(temporary.c_str());
  }
  temporary.clear();
}

void AtomicFile::fail(int error) {
  discard();
  throw systemError(target, error);
}

void AtomicFile::write(std::string_view bytes) {
  if (fd < 0 || finished) throw systemError(target, EBADF);
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t count = ::write(fd, at, left);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(errno);  // ENOSPC, and EFBIG past a file-size limit
    }
    at += count;
    left -= static_cast<std::size_t>(count);
  }
}

void AtomicFile::finish() {
  if (finished) return;
  if (fd < 0) throw systemError(target, EBADF);
  // A file that replaces another gets its permissions; a new one keeps what open() gave it.
  if ((replacedMode && ::fchmod(fd, *replacedMode) != 0) || ::fsync(fd) != 0) fail(errno);
  if (::close(std::exchange(fd, -1)) != 0) fail(errno);
  finished = true;
}

void AtomicFile::publish() {
  finish();
  if (temporary.empty()) throw systemError(target, EBADF);
  // Whatever took the target's place during the run (a device node, a pipe, a folder) is not
  // this file's to replace.
  struct stat now {};
  if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
    discard();
    throw fileError(target + ": is no longer a regular file; left as it is");
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
  unregisterTemporary(temporary.c_str());
  temporary.clear();
}

void AtomicFile::commit(std::string_view bytes) {
  write(bytes);
  publish();
}
