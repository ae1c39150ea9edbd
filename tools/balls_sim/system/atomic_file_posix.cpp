// The POSIX form of AtomicFile (tools/balls_sim/atomic_file.hpp).
#include "tools/balls_sim/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

// Makes the temporary from a pattern ending in XXXXXX, as mkstemp does, but with `mode` less the
// umask, applied by the system itself (mkstemp's file is always 0600, and the browser build's
// umask() is not the machine's). Given from the start, so that the new bytes are never readable by
// more users than the finished file will be.
int makeTemporary(std::string& pattern, mode_t mode) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  const std::size_t start = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t at = start; at < pattern.size(); ++at) pattern[at] = letters[pick(random)];
    const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Renames `from` to `to` only if nothing stands at `to`: 0, or the errno (EEXIST when something
// does). Where the file system refuses such a rename, a second name is made for the file (which
// cannot replace anything either) and the first one dropped; where it has no second names, the
// name is looked at just before an ordinary rename, the best such a file system allows.
int renameWithoutReplacing(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (::link(from, to) == 0) {
    ::unlink(from);
    return 0;
  }
  // A fresh temporary has one name only, so EMLINK too means no second names here (Node's files).
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  struct stat there {};
  if (::lstat(to, &there) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace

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
  // A replaced file's permissions from the start (restored whole at the end, when the umask took
  // some away); a new file's are what open() gives one.
  const int descriptor = makeTemporary(pattern, replacedMode.value_or(0666));
  if (descriptor < 0) throw systemError(target, errno);
  temporary = std::move(pattern);
  fd = descriptor;
  registerTemporary(temporary.c_str());
}

void AtomicFile::discard() {
  if (fd >= 0) ::close(std::exchange(fd, -1));
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
    unregisterTemporary(temporary.c_str());
  }
  temporary.clear();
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
  // A file that replaces another gets all its permissions (the umask may have taken some from the
  // temporary); a new one keeps what open() gave it.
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
    throw fileError(quotedPath(target) + ": is no longer a regular file; left as it is");
  }
  if (replacedMode) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
  } else if (const int error = renameWithoutReplacing(temporary.c_str(), target.c_str()); error != 0) {
    // Nothing stood there at the start, so whatever did meanwhile was made by someone else: the
    // check that would let it be replaced was never made for it.
    discard();
    if (error == EEXIST) throw fileError(quotedPath(target) + ": appeared during the run; left as it is");
    throw systemError(target, error);
  }
  unregisterTemporary(temporary.c_str());
  temporary.clear();
}
