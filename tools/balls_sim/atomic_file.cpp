#include "tools/balls_sim/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Permissions of a finished output file: what a plain redirection would give under the usual
// umask. mkstemp makes its file private (0600), which would surprise whoever reads the dump.
constexpr mode_t outputMode = 0644;

std::string reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

AtomicFile::AtomicFile(std::string targetPath, std::string temporaryPath, int descriptor)
    : target(std::move(targetPath)), temporary(std::move(temporaryPath)), fd(descriptor) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target(std::move(other.target)),
      temporary(std::move(other.temporary)),
      fd(std::exchange(other.fd, -1)),
      finished(other.finished) {
  other.temporary.clear();
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (fd >= 0) ::close(std::exchange(fd, -1));
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
}

std::variant<AtomicFile, std::string> AtomicFile::open(std::string path) {
  if (path.empty()) return std::string("(empty file name): ") + std::strerror(ENOENT);
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return reason(path, errno);
  // The target's own name must be usable too: a folder in its place could not be renamed onto.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    ::close(descriptor);
    ::unlink(name.data());
    return reason(path, EISDIR);
  }
  return AtomicFile(std::move(path), std::string(name.data()), descriptor);
}

std::optional<std::string> AtomicFile::write(std::string_view bytes) {
  if (fd < 0 || finished) return reason(target, EBADF);
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t count = ::write(fd, at, left);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      discard();
      return reason(target, error);
    }
    at += count;
    left -= static_cast<std::size_t>(count);
  }
  return std::nullopt;
}

std::optional<std::string> AtomicFile::finish() {
  if (finished) return std::nullopt;
  if (fd < 0) return reason(target, EBADF);
  if (::fchmod(fd, outputMode) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    discard();
    return reason(target, error);
  }
  if (::close(std::exchange(fd, -1)) != 0) {
    const int error = errno;
    discard();
    return reason(target, error);
  }
  finished = true;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::publish() {
  if (auto error = finish()) return error;
  if (temporary.empty()) return reason(target, EBADF);
  // Whatever took the target's place during the run (a device node, a pipe, a folder) is not
  // this file's to replace.
  struct stat now {};
  if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
    discard();
    return target + ": is no longer a regular file; left as it is";
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    discard();
    return reason(target, error);
  }
  temporary.clear();
  return std::nullopt;
}

std::optional<std::string> AtomicFile::commit(std::string_view bytes) {
  if (auto error = write(bytes)) return error;
  return publish();
}
